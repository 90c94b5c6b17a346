// placeFrame: the frame's size for a buffer and its centred origin, as
// tunnel_renderer.h states the three fits.
#include <conicarr/tunnel_renderer.h>

#include <algorithm>

namespace conicarr {

namespace {

FramePlacement centred(int bufferWidth, int bufferHeight, FrameSize size)
{
    if (size.width < 1 || size.height < 1)
        return FramePlacement{0, 0, FrameSize{0, 0}};
    return FramePlacement{(bufferWidth - size.width) / 2, (bufferHeight - size.height) / 2, size};
}

// The crt pixel's whole factors: rows, and columns 5/6 of them rounded,
// halves up, at least 1; the most rows that fit.
FrameSize crtFactors(int bufferWidth, int bufferHeight)
{
    for (int rows = bufferHeight / screenRows; rows >= 1; --rows) {
        const int columns = std::max(1, (5 * rows + 3) / 6);
        if (columns <= bufferWidth / screenColumns)
            return frameSizeOf(FrameFactors{columns, rows});
    }
    return FrameSize{0, 0};
}

// The largest width x height of aspect across:down that fits, the other
// side rounded down; in 64 bits, as the products pass an int.
FrameSize fitted(int bufferWidth, int bufferHeight, long long across, long long down)
{
    if (bufferWidth * down <= bufferHeight * across)
        return FrameSize{bufferWidth, static_cast<int>(bufferWidth * down / across)};
    return FrameSize{static_cast<int>(bufferHeight * across / down), bufferHeight};
}

}  // namespace

FramePlacement placeFrame(int bufferWidth, int bufferHeight, PixelShape shape, FrameFit fit)
{
    if (bufferWidth < 1 || bufferHeight < 1)
        return FramePlacement{0, 0, FrameSize{0, 0}};
    const bool crt = shape == PixelShape::crt;
    switch (fit) {
    case FrameFit::wholeFactors: {
        const int factor = std::min(bufferWidth / screenColumns, bufferHeight / screenRows);
        return centred(bufferWidth, bufferHeight,
                       crt ? crtFactors(bufferWidth, bufferHeight) : frameSizeOf(FrameFactors{factor, factor}));
    }
    case FrameFit::fit:
        return centred(bufferWidth, bufferHeight,
                       crt ? fitted(bufferWidth, bufferHeight, 4, 3) : fitted(bufferWidth, bufferHeight, 8, 5));
    case FrameFit::stretch:
        return centred(bufferWidth, bufferHeight, FrameSize{bufferWidth, bufferHeight});
    }
    return FramePlacement{0, 0, FrameSize{0, 0}};
}

}  // namespace conicarr
