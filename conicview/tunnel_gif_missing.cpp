// conicview built without giflib: no animation, and --animate says so.
#include "tunnel_gif.h"

const bool haveAnimation = false;

Encoder tunnelGifEncoder(const conicarr::ConicTables&, const TunnelLook&, int, int, ProgressLine&)
{
    return [](std::FILE*, WriteFailure& failure) {
        failure = WriteFailure{0, "this conicview was built without giflib", false};
        return false;
    };
}
