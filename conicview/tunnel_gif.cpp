// The animation: the first frame whole, and each later one drawn over the
// one before it, with every pixel that keeps its colour transparent. Only
// the texture's edges move, so most of a frame is one long run of the
// transparent index, which LZW packs into little. The palette is the
// frames' own (the own texture's 248 colours, or the colour cube's 252)
// and the transparent index after them, so nothing is dithered.

#include "tunnel_gif.h"

#include <gif_lib.h>

#include <cerrno>
#include <string>
#include <vector>

const bool haveAnimation = true;

using namespace conicarr;

namespace {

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

bool putFrameControl(GifFileType* gif, bool overPrevious, int transparentIndex)
{
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = frameDelay;
    control.TransparentColor = overPrevious ? transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const auto size = EGifGCBToExtension(&control, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), block) == GIF_OK;
}

// The frame, with the pixels equal in previous, when there is one, made
// transparent.
bool putFrame(GifFileType* gif, const TunnelFrame& frame, const TunnelFrame* previous, int transparentIndex)
{
    if (!putFrameControl(gif, previous != nullptr, transparentIndex) ||
        EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, nullptr) != GIF_OK)
        return false;
    const auto width = static_cast<std::size_t>(frame.width);
    std::vector<GifPixelType> line(width);
    for (std::size_t start = 0; start < frame.index.size(); start += width) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t pixel = frame.index[start + x];
            const bool same = previous != nullptr && previous->index[start + x] == pixel;
            line[x] = static_cast<GifPixelType>(same ? transparentIndex : pixel);
        }
        if (EGifPutLine(gif, line.data(), frame.width) != GIF_OK)
            return false;
    }
    return true;
}

bool putAnimation(GifFileType* gif, const conicarr::ConicTables& tables, const TunnelLook& look, int scale, int frames,
                  ProgressLine& progress)
{
    const std::vector<Rgb> palette = tunnelPalette(look);
    const int transparentIndex = static_cast<int>(palette.size());
    ColorMapObject* colours = GifMakeMapObject(256, nullptr);
    if (colours == nullptr) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < transparentIndex ? palette[static_cast<std::size_t>(i)] : Rgb{0, 0, 0};
        colours->Colors[i] = GifColorType{c.r, c.g, c.b};
    }
    EGifSetGifVersion(gif, true);
    const bool begun = EGifPutScreenDesc(gif, pictureWidth(look, scale), pictureHeight(look, scale), 8, 0, colours) ==
                       GIF_OK;
    GifFreeMapObject(colours);
    if (!begun || !putLoopForever(gif))
        return false;

    TunnelFrame previous;
    for (int f = 0; f < frames; ++f) {
        showProgress(progress, "conic-tunnel.gif: frame " + std::to_string(f + 1) + " of " + std::to_string(frames));
        TunnelFrame frame = tunnelFrame(tables, look, tunnelView(look, f, frames), scale);
        if (!putFrame(gif, frame, f == 0 ? nullptr : &previous, transparentIndex))
            return false;
        previous = std::move(frame);
    }
    return true;
}

}  // namespace

Encoder tunnelGifEncoder(const conicarr::ConicTables& tables, const TunnelLook& look, int scale, int frames,
                         ProgressLine& progress)
{
    return [&tables, &look, scale, frames, &progress](std::FILE* file, WriteFailure& failure) {
        GifOutput out{file};
        int error = 0;
        GifFileType* gif = EGifOpen(&out, writeToFile, &error);
        if (gif == nullptr) {
            failure = WriteFailure{0, gifError(error), false};
            return false;
        }
        const bool put = putAnimation(gif, tables, look, scale, frames, progress);
        const int putError = gif->Error;
        // Closing writes the trailer and frees the encoder, in every case.
        const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
        if (!put || !closed)
            failure = writeFailure(file, out.error, gifError(put ? error : putError));
        return put && closed;
    };
}
