// The animation: the first frame whole, and each later one drawn over the
// one before it, with every pixel that keeps its colour transparent. Only
// the texture's edges move, so most of a frame is one long run of the
// transparent index, which LZW packs into little. The palette is the
// tunnel's 254 colours and the transparent index, so nothing is dithered.

#include "tunnel_gif.h"

#include <gif_lib.h>

#include <cerrno>
#include <string>
#include <vector>

#include "table_pictures.h"

const bool haveAnimation = true;

using namespace conicarr;

namespace {

constexpr int transparentIndex = tunnelColours;
static_assert(tunnelColours < 256);

// Where giflib's output goes, and the errno of the write that fell short.
struct GifOutput {
    std::FILE* file;
    int error = 0;
};

int writeToFile(GifFileType* gif, const GifByteType* bytes, int size)
{
    auto& out = *static_cast<GifOutput*>(gif->UserData);
    errno = 0;
    const std::size_t n = std::fwrite(bytes, 1, static_cast<std::size_t>(size), out.file);
    if (n != static_cast<std::size_t>(size) && out.error == 0)
        out.error = errno;
    return static_cast<int>(n);
}

// giflib's text for an error code; it has none for some codes, 0 among them.
std::string gifError(int code)
{
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

bool putLoopForever(GifFileType* gif)
{
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};  // sub-block 1: loop count 0, forever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrameControl(GifFileType* gif, bool overPrevious)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frameDelay;
    control.TransparentColor = overPrevious ? transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const auto size = EGifGCBToExtension(&control, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), block) == GIF_OK;
}

// The frame enlarged scale times, with the pixels equal in previous, when
// there is one, made transparent.
bool putFrame(GifFileType* gif, const TunnelFrame& frame, const TunnelFrame* previous, int scale)
{
    const int width = frame.width * scale;
    if (!putFrameControl(gif, previous != nullptr) ||
        EGifPutImageDesc(gif, 0, 0, width, frame.height * scale, false, nullptr) != GIF_OK)
        return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                  static_cast<std::size_t>(x);
            const bool same = previous != nullptr && previous->index[i] == frame.index[i];
            const auto pixel = static_cast<GifPixelType>(same ? transparentIndex : frame.index[i]);
            std::fill_n(line.begin() + x * scale, scale, pixel);
        }
        for (int repeat = 0; repeat < scale; ++repeat)
            if (EGifPutLine(gif, line.data(), width) != GIF_OK)
                return false;
    }
    return true;
}

bool putAnimation(GifFileType* gif, const conicarr::ConicTables& tables, int scale, int frames)
{
    const std::vector<Rgb> palette = tunnelPalette();
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    if (colours == nullptr) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < tunnelColours ? palette[static_cast<std::size_t>(i)] : Rgb{0, 0, 0};
        colours->Colors[i] = GifColorType{c.r, c.g, c.b};
    }
    EGifSetGifVersion(gif, true);
    const bool begun = EGifPutScreenDesc(gif, screenColumns * scale, screenRows * scale, 8, 0, colours) == GIF_OK;
    GifFreeMapObject(colours);
    if (!begun || !putLoopForever(gif))
        return false;

    TunnelFrame previous;
    for (int f = 0; f < frames; ++f) {
        const TunnelStep step = tunnelStep(f, frames);
        TunnelFrame frame = tunnelFrame(tables, step.turn, step.advance);
        if (!putFrame(gif, frame, f == 0 ? nullptr : &previous, scale))
            return false;
        previous = std::move(frame);
    }
    return true;
}

}  // namespace

Encoder tunnelGifEncoder(const conicarr::ConicTables& tables, int scale, int frames)
{
    return [&tables, scale, frames](std::FILE* file, WriteFailure& failure) {
        GifOutput out{file};
        int error = 0;
        GifFileType* gif = EGifOpen(&out, writeToFile, &error);
        if (gif == nullptr) {
            failure = WriteFailure{0, gifError(error), false};
            return false;
        }
        const bool put = putAnimation(gif, tables, scale, frames);
        const int putError = gif->Error;
        // Closing writes the trailer and frees the encoder, in every case.
        const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
        if (!put || !closed)
            failure = writeFailure(file, out.error, gifError(put ? error : putError));
        return put && closed;
    };
}
