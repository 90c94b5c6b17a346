// tunnel_frame TABLES TEXTURE TURN MOVE ROWS_PER_DEPTH SCALE OUTPUT [SHADES] [shape:REPEATS,TWIST]:
// the native renderer's frame for the browser tests to hold the page's
// against. TABLES is an array file, read as every program reads one;
// TEXTURE holds 256 x 256 RGBA texels, row 0 first, or is texture:NAME, the
// library's texture of that name; SHADES, if given, the 256 bytes of a
// shade for each depth, for the fogged drawing, or fog, the library's fog;
// OUTPUT gets the frame's RGBA pixels, 320 * SCALE per row, row 0 first;
// shape:REPEATS,TWIST draws the tunnel in that shape.

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* programName = "tunnel_frame";

conicarr::ConicTables tables;

int fail(const char* file, const char* reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, file, reason);
    return 1;
}

// Exactly size bytes from the file, or why not.
const char* readExactly(const char* file, void* bytes, std::size_t size)
{
    std::FILE* in = std::fopen(file, "rb");
    if (in == nullptr)
        return std::strerror(errno);
    const std::size_t got = std::fread(bytes, 1, size, in);
    const bool longer = std::fgetc(in) != EOF;
    std::fclose(in);
    return got == size && !longer ? nullptr : "not the size it should be";
}

bool readNumber(const char* text, int& number)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -65536 || value > 65536)
        return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int turn = 0;
    int move = 0;
    int rowsPerDepth = 0;
    int scale = 0;
    conicarr::TunnelShape shape;
    const char* shapeTag = "shape:";
    if (argc >= 9 && std::strncmp(argv[argc - 1], shapeTag, std::strlen(shapeTag)) == 0) {
        char* end = nullptr;
        shape.repeats = static_cast<int>(std::strtol(argv[argc - 1] + std::strlen(shapeTag), &end, 10));
        shape.twist = *end == ',' ? static_cast<int>(std::strtol(end + 1, &end, 10)) : 0;
        --argc;
    }
    if ((argc != 8 && argc != 9) || !readNumber(argv[3], turn) || !readNumber(argv[4], move) ||
        !readNumber(argv[5], rowsPerDepth) || !readNumber(argv[6], scale) || scale < 1 || scale > 16) {
        std::fprintf(stderr, "usage: %s TABLES TEXTURE TURN MOVE ROWS_PER_DEPTH SCALE OUTPUT [SHADES] [shape:R,T]\n",
                     programName);
        return 2;
    }

    const conicarr::ArrayFileStatus loaded = conicarr::loadConicArray(argv[1], tables);
    if (!loaded.ok())
        return fail(argv[1], conicarr::arrayFileMessage(loaded).text);

    std::vector<std::uint32_t> texture(conicarr::textureSide * conicarr::textureSide);
    const char* textureTag = "texture:";
    conicarr::TextureKind kind{};
    if (std::strncmp(argv[2], textureTag, std::strlen(textureTag)) == 0) {
        if (!conicarr::findTexture(argv[2] + std::strlen(textureTag), kind))
            return fail(argv[2], "no texture of that name");
        conicarr::makeTexture(kind, texture.data());
    } else if (const char* reason = readExactly(argv[2], texture.data(), texture.size() * sizeof texture[0])) {
        return fail(argv[2], reason);
    }
    std::uint8_t shades[256];
    if (argc == 9 && std::strcmp(argv[8], "fog") == 0) {
        conicarr::makeFogShades(shades);
    } else if (argc == 9) {
        if (const char* reason = readExactly(argv[8], shades, sizeof shades))
            return fail(argv[8], reason);
    }

    const std::ptrdiff_t width = std::ptrdiff_t{conicarr::screenColumns} * scale;
    const std::ptrdiff_t height = std::ptrdiff_t{conicarr::screenRows} * scale;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width * height));
    const conicarr::TunnelView view{turn, move, rowsPerDepth};
    const conicarr::RowPitch pitch{width * static_cast<std::ptrdiff_t>(sizeof frame[0])};
    const conicarr::FrameFactors factors{scale, scale};
    if (argc == 9)
        conicarr::drawTunnel(tables, texture.data(), shades, view, shape, factors, frame.data(), pitch);
    else
        conicarr::drawTunnel(tables, texture.data(), view, shape, factors, frame.data(), pitch);

    std::FILE* out = std::fopen(argv[7], "wb");
    if (out == nullptr)
        return fail(argv[7], std::strerror(errno));
    const bool written = std::fwrite(frame.data(), sizeof frame[0], frame.size(), out) == frame.size();
    if (std::fclose(out) != 0 || !written)
        return fail(argv[7], std::strerror(errno));
    return 0;
}
