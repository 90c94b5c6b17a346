// Builds the tables in memory at start-up, as a program drawing the tunnel
// would, saves and loads them through the library, and checks both against
// the defining CRC-32s. Status 0 when all is exact. It prints the CRC-32 of
// the frame c_consumer.c draws through the C interface, drawn here by the
// C++ call, for check_all_ways.sh to compare.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cstdio>
#include <cstring>
#include <zlib.h>

// A name of the program's own that the library's must not clash with.
const int screenColumns = 640;

namespace {

conicarr::ConicTables tables;
conicarr::ConicTables loaded;
std::uint32_t texture[conicarr::textureSide * conicarr::textureSide];
std::uint8_t fog[256];
constexpr int bufferWidth = 420;
constexpr int bufferHeight = 260;
std::uint32_t buffer[bufferWidth * bufferHeight];

unsigned long crcOf(const void* bytes, std::size_t size = conicarr::tableCells)
{
    return crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(bytes), static_cast<uInt>(size));
}

}  // namespace

int main()
{
    int directions = 0;
    conicarr::buildConicTables(tables, [&directions](int) { ++directions; });
    std::printf("directions %d, angle %#lx, depth %#lx (screen %d wide here)\n", directions, crcOf(tables.angle),
                crcOf(tables.depth), screenColumns);

    conicarr::ArrayFileStream file = conicarr::openConicArray("consumer.arr");
    conicarr::ArrayFileStatus status = conicarr::saveConicArray(file, tables);
    if (status.ok())
        status = conicarr::loadConicArray("consumer.arr", loaded);
    if (!status.ok()) {
        std::fprintf(stderr, "conic_consumer: consumer.arr: %s\n", conicarr::arrayFileMessage(status).text);
        return 1;
    }
    const conicarr::TunnelView view{40, -17, 2};
    const conicarr::TunnelShape shape{2, 3};
    const conicarr::FramePlacement placed = conicarr::placeFrame(bufferWidth, bufferHeight, conicarr::PixelShape::crt,
                                                                 conicarr::FrameFit::fit);
    const bool drawn = conicarr::makeTexture(conicarr::TextureKind::plasma, texture) && conicarr::makeFogShades(fog) &&
                       conicarr::drawTunnel(tables, texture, fog, view, shape, placed.size,
                                            buffer + placed.y * bufferWidth + placed.x,
                                            conicarr::RowPitch{bufferWidth * sizeof buffer[0]});
    std::printf("frame %d x %d at (%d, %d), %#lx\n", placed.size.width, placed.size.height, placed.x, placed.y,
                crcOf(buffer, sizeof buffer));

    const bool exact = drawn && directions == 2048 && crcOf(tables.angle) == 0xD0C023BD &&
                       crcOf(tables.depth) == 0xB330B699 && std::memcmp(&tables, &loaded, sizeof tables) == 0;
    return exact ? 0 : 1;
}
