// A program written against the 3.1.0 interface, built and linked against
// a 3.1.0 shared library, run again against a newer one: the frames of
// every drawTunnel form it knows, at a few scales and views, one CRC-32 a
// line. .ci/run's shared stage runs it against both libraries and compares
// what it prints, so that a newer libconicarr.so.3 keeps the old symbols
// and draws the old frames.
#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_renderer.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::uint32_t crc32(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

int main()
{
    using namespace conicarr;
    static ConicTables tables;
    buildConicTables(tables);
    std::vector<std::uint32_t> texture32(textureSide * textureSide);
    std::vector<std::uint8_t> texture8(textureSide * textureSide), shades(256 * 256), fog(256);
    for (std::size_t i = 0; i < texture32.size(); ++i) {
        texture32[i] = static_cast<std::uint32_t>(i) * 2654435761u;
        texture8[i] = static_cast<std::uint8_t>(texture32[i] >> 24);
        shades[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
    for (std::size_t d = 0; d < fog.size(); ++d)
        fog[d] = static_cast<std::uint8_t>(255 - d);
    const TunnelView views[] = {{0, 0, 1}, {37, -5, 4}, {-1000, 123456, 3}};
    int failed = 0;
    for (int scale : {1, 2, 3, 5})
        for (const TunnelView& view : views) {
            const std::size_t width = 320u * static_cast<std::size_t>(scale) + 3;  // 3 pixels of padding
            const std::size_t count = width * 200u * static_cast<std::size_t>(scale);
            std::vector<std::uint32_t> pixels32(count, 0x5A5A5A5Au);
            std::vector<std::uint8_t> pixels8(count, 0x5A);
            const RowPitch pitch32{static_cast<std::ptrdiff_t>(width * 4)}, pitch8{static_cast<std::ptrdiff_t>(width)};
            failed += !drawTunnel(tables, texture32.data(), view, FrameScale{scale}, pixels32.data(), pitch32);
            std::printf("32-bit scale %d view %d %d %d: %08x\n", scale, view.turn, view.move, view.rowsPerDepth,
                        crc32(pixels32.data(), count * 4));
            failed += !drawTunnel(tables, texture8.data(), view, FrameScale{scale}, pixels8.data(), pitch8);
            std::printf("8-bit scale %d view %d %d %d: %08x\n", scale, view.turn, view.move, view.rowsPerDepth,
                        crc32(pixels8.data(), count));
            failed += !drawTunnel(tables, texture8.data(), shades.data(), view, FrameScale{scale}, pixels8.data(),
                                  pitch8);
            std::printf("shaded 8-bit scale %d view %d %d %d: %08x\n", scale, view.turn, view.move, view.rowsPerDepth,
                        crc32(pixels8.data(), count));
            failed += !drawTunnel(tables, texture32.data(), fog.data(), view, FrameScale{scale}, pixels32.data(),
                                  pitch32);
            std::printf("fogged 32-bit scale %d view %d %d %d: %08x\n", scale, view.turn, view.move, view.rowsPerDepth,
                        crc32(pixels32.data(), count * 4));
        }
    // A scale that has no frame is refused in both.
    std::uint32_t pixel = 0;
    std::printf("scale 0 refused: %d\n",
                !drawTunnel(tables, texture32.data(), views[0], FrameScale{0}, &pixel, RowPitch{4}));
    return failed == 0 ? 0 : 1;
}
