// conicarr_c.h, included by a C program that compiles with the strictest
// usual warnings as errors, at C11 and C17 and, the same file, as C++17 and
// C++20: the header must add none, and must mean the same in both
// languages. Each function is called as a C caller would, with the enum
// constants and the struct initialisers the header's comments give.
// tests/CMakeLists.txt compiles it.

#include <conicarr/conicarr_c.h>

#include <stddef.h>
#include <stdint.h>

static ConicarrTables tables;
static uint32_t texels[CONICARR_TEXTURE_SIDE * CONICARR_TEXTURE_SIDE];
static uint8_t shades[256 * 256];
static uint8_t fog[256];
static uint8_t palette[768];
static uint32_t frame[CONICARR_TABLE_CELLS];
static uint8_t frame8[CONICARR_TABLE_CELLS];

static void progress(void* context, int direction)
{
    *(int*)context = direction;
}

int main(void)
{
    int last = 0;
    const uint8_t fogRgb[3] = {0, 0, 0};
    const ConicarrView view = {0, 0, 1};
    const ptrdiff_t pitch = CONICARR_SCREEN_COLUMNS * (ptrdiff_t)sizeof frame[0];
    int kind = CONICARR_CHECKERBOARD;
    int error = conicarrBuildTables(&tables, progress, &last);
    const ConicarrStatus saved = conicarrSave(CONICARR_ARRAY_NAME, &tables);
    const ConicarrStatus loaded = conicarrLoad(CONICARR_ARRAY_NAME, &tables);
    const ConicarrStatus inMemory = conicarrLoadFromMemory(texels, sizeof texels, &tables);
    const ConicarrMessage message = conicarrMessage(saved.error, saved.size);
    error |= conicarrFindTexture(conicarrTextureName(CONICARR_XOR_PATTERN), &kind);
    error |= conicarrMakeTexture(kind, texels);
    error |= conicarrTextureFromPixels(palette, 16, 12, 64, texels);
    error |= conicarrMakeFogShades(fog);
    error |= conicarrMakeShadeTable(palette, fogRgb, shades);
    error |= conicarrMakeShadeTableBy(palette, fogRgb, fog, shades);
    error |= conicarrDrawTunnel32(&tables, texels, view, 1, frame, pitch);
    error |= conicarrDrawTunnelFogged32(&tables, texels, fog, view, 1, frame, pitch);
    error |= conicarrDrawTunnel8(&tables, shades, view, 1, frame8, CONICARR_SCREEN_COLUMNS);
    error |= conicarrDrawTunnelShaded8(&tables, shades, shades, view, 1, frame8, CONICARR_SCREEN_COLUMNS);
    const ConicarrShape shape = {2, 3};
    const ConicarrFrameFactors factors = {1, 1};
    const ConicarrFramePlacement placed = conicarrPlaceFrame(400, 300, CONICARR_CRT_PIXELS, CONICARR_FIT);
    const ConicarrFrameSize size = conicarrFrameSizeOf(factors);
    error |= conicarrDrawShapedTunnel32(&tables, texels, view, shape, size, frame, pitch);
    error |= conicarrDrawShapedTunnelFogged32(&tables, texels, fog, view, shape, size, frame, pitch);
    error |= conicarrDrawShapedTunnel8(&tables, shades, view, shape, placed.size, frame8, placed.size.width);
    error |= conicarrDrawShapedTunnelShaded8(&tables, shades, shades, view, shape, size, frame8,
                                             CONICARR_SCREEN_COLUMNS);
    return error | loaded.error | inMemory.error | message.text[0] | (last != 2047);
}
