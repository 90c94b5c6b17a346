/*
 * Draws a scene into memory, drops the fourth byte of its pixels and writes the rest as an RGB
 * picture. The name is picked after the drawing, just before the write. A failed write gives back
 * an empty path, with the reason in the caller's string.
 */
#include "frame_png.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "png_file.h"
#include "whole_file.h"

namespace {

// The first conictunnel-NNNN.png not taken, counting from 1.
std::filesystem::path freeName(const std::filesystem::path& dir)
{
    // symlink_status doesn't follow links, so a dangling link still counts as taken. An error
    // leaves the status unknown, for which exists is false, so an unreadable directory ends the
    // loop instead of spinning it.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "conictunnel-%04d.png", n);
        std::error_code error;
        const std::filesystem::path path = dir / name;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            return path;
    }
}

}  // namespace

std::filesystem::path saveFramePng(const Scene& scene, conicarr::FrameSize size, const std::filesystem::path& dir,
                                   std::string& failure)
{
    const std::size_t count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    std::vector<std::uint32_t> pixels(count);
    drawScene(scene, size, pixels.data(), conicarr::RowPitch(static_cast<std::ptrdiff_t>(size.width) * 4));
    Picture picture{size.width, size.height, std::vector<std::uint8_t>(3 * count)};
    for (std::size_t i = 0; i < count; ++i) {
        // Red, green and blue from the low bytes up, on any byte order.
        for (int channel = 0; channel < 3; ++channel)
            picture.rgb[3 * i + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(pixels[i] >>
                                                                                               (8 * channel));
    }
    const std::filesystem::path path = freeName(dir);
    WriteFailure why;
    if (writeWholeFile(path, pngEncoder(std::move(picture)), why))
        return path;
    // An empty dir is the current directory, so it is named as a dot. When error is 0 there is no
    // errno to explain, and the writer's own message is used.
    const std::string name = why.inDirectory ? (dir.empty() ? std::string(".") : dir.string()) : path.string();
    failure = name + ": " + (why.error != 0 ? std::strerror(why.error) : why.message);
    return {};
}
