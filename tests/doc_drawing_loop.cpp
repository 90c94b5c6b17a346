// README's loader and drawing loop, linked from README's own C block by
// tests/doc_blocks.sh, against the library: the loader reads a file the
// library saved, and the loop, run for one frame, draws exactly what
// drawTunnel's 8-bit form draws, for views that turn and move both ways.
//   doc_drawing_loop DIR   (DIR: where the array file is written)

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_renderer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

extern "C" {
extern unsigned char angle[200][320], depth[200][320];
int loadConicArray(const char* path);
void drawTunnelFrame(unsigned char texture[256][256], int turn, int advance, int stride, unsigned char frame[200][320]);
}

namespace {

conicarr::ConicTables tables;
unsigned char texture[256][256];
unsigned char readmeFrame[200][320];
std::uint8_t libraryFrame[conicarr::tableCells];

// No two texels of a row or of a column alike, and texel (r, c) unlike
// texel (c, r) unless r and c are equal or 128 apart, so that a swap of row
// and column shows.
void makeTexture()
{
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            texture[row][column] = static_cast<unsigned char>(row + 3 * column);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: doc_drawing_loop DIR\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/conicarr.arr";
    conicarr::buildConicTables(tables);
    conicarr::ArrayFileStream file = conicarr::openConicArray(path.c_str());
    const conicarr::ArrayFileStatus saved = conicarr::saveConicArray(file, tables);
    if (!saved.ok()) {
        std::fprintf(stderr, "doc_drawing_loop: %s: %s\n", path.c_str(), conicarr::arrayFileMessage(saved).text);
        return 1;
    }
    if (loadConicArray(path.c_str()) != 0 || std::memcmp(angle, tables.angle, sizeof angle) != 0 ||
        std::memcmp(depth, tables.depth, sizeof depth) != 0) {
        std::fprintf(stderr, "doc_drawing_loop: README's loader did not read the tables the library saved\n");
        return 1;
    }
    makeTexture();

    struct View {
        int turn, advance, stride;
    };
    const View views[] = {{0, 0, 1}, {37, -90, 4}, {-3, 1000, 3}, {255, -1, 8}, {1, 2, 2}, {-300, -700, 5}};
    int failures = 0;
    for (const View& view : views) {
        drawTunnelFrame(texture, view.turn, view.advance, view.stride, readmeFrame);
        conicarr::drawTunnel(tables, &texture[0][0], conicarr::TunnelView{view.turn, view.advance, view.stride},
                             conicarr::FrameScale{1}, libraryFrame, conicarr::RowPitch{320});
        for (int cell = 0; cell < static_cast<int>(conicarr::tableCells); ++cell) {
            const int x = cell % 320, y = cell / 320;
            if (readmeFrame[y][x] != libraryFrame[cell]) {
                std::fprintf(stderr,
                             "doc_drawing_loop: turn %d, advance %d, stride %d: pixel (%d, %d) is %d from README's "
                             "loop, %d from drawTunnel\n",
                             view.turn, view.advance, view.stride, x, y, readmeFrame[y][x], libraryFrame[cell]);
                ++failures;
                break;
            }
        }
    }
    if (failures == 0)
        std::printf("README's drawing loop draws drawTunnel's frame for %zu views\n", std::size(views));
    return failures == 0 ? 0 : 1;
}
