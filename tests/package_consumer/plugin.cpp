// A shared library of the parent's with conicarr linked into it, as a
// plugin would be: it links only if conicarr is position-independent. Built
// with hidden visibility, it exports conicPluginTablesExact alone; the
// library's functions it calls, builder and renderer, must not show in its
// exports, nor those of the textures it makes, nor the C interface's.

#include <conicarr/conic_generator.h>
#include <conicarr/conic_tables.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_textures.h>

#include <zlib.h>

namespace {

conicarr::ConicTables tables;
std::uint32_t texture[conicarr::textureSide * conicarr::textureSide];
std::uint32_t frame[conicarr::tableCells];

unsigned long crcOf(const std::uint8_t* bytes)
{
    return crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(conicarr::tableCells));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int conicPluginTablesExact()
{
    conicarr::buildConicTables(tables);
    for (std::size_t i = 0; i < sizeof texture / sizeof texture[0]; ++i)
        texture[i] = static_cast<std::uint32_t>(i);
    const bool drawn = conicarr::drawTunnel(tables, texture, conicarr::TunnelView{}, conicarr::FrameScale{1}, frame,
                                            conicarr::RowPitch{conicarr::screenColumns * sizeof frame[0]});
    // Every pixel of the frame is the texel its cell names.
    bool framed = drawn;
    for (std::size_t i = 0; i < conicarr::tableCells; ++i)
        framed = framed && frame[i] == static_cast<std::uint32_t>(tables.depth[i] * 256 + tables.angle[i]);
    // The XOR texture's texel (3, 5) is grey 3 ^ 5, opaque.
    const bool textured = conicarr::makeTexture(conicarr::TextureKind::xorPattern, texture) &&
                          texture[5 * conicarr::textureSide + 3] == 0xFF060606u;
    // And through the C interface, the same texel.
    texture[5 * conicarr::textureSide + 3] = 0;
    const bool cTextured = conicarrMakeTexture(CONICARR_XOR_PATTERN, texture) == 0 &&
                           texture[5 * conicarr::textureSide + 3] == 0xFF060606u;
    return framed && textured && cTextured && crcOf(tables.angle) == 0xD0C023BD && crcOf(tables.depth) == 0xB330B699;
}
