// The C interface's structs and enums as the C++ ones they mirror. Each
// mirrored struct has the same fields in the same order, of the same types,
// so that its bits are the C++ value's; the asserts here hold the two
// together, field by field, wherever either changes.
#pragma once

#include <conicarr/conic_array_file.h>
#include <conicarr/conic_tables.h>
#include <conicarr/conicarr_c.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>

#include <cerrno>
#include <cstddef>
#include <type_traits>

#include "bit_cast.h"

namespace conicarr::detail {

// Same offset and same size of one field in both structs.
#define CONICARR_SAME_FIELD(CType, CppType, field)                      \
    static_assert(offsetof(CType, field) == offsetof(CppType, field) && \
                      sizeof(CType::field) == sizeof(CppType::field),   \
                  #CType "::" #field " is not where " #CppType " has it")

// The same size and alignment, both of standard layout: with the fields
// asserted beside it, nothing in one that the other lacks.
#define CONICARR_SAME_STRUCT(CType, CppType)                                                  \
    static_assert(sizeof(CType) == sizeof(CppType) && alignof(CType) == alignof(CppType) &&   \
                      std::is_standard_layout_v<CType> && std::is_standard_layout_v<CppType>, \
                  #CType " and " #CppType " differ in size or layout")

CONICARR_SAME_STRUCT(ConicarrTables, ConicTables);
CONICARR_SAME_FIELD(ConicarrTables, ConicTables, angle);
CONICARR_SAME_FIELD(ConicarrTables, ConicTables, depth);

CONICARR_SAME_STRUCT(ConicarrStatus, ArrayFileStatus);
CONICARR_SAME_FIELD(ConicarrStatus, ArrayFileStatus, error);
CONICARR_SAME_FIELD(ConicarrStatus, ArrayFileStatus, size);

CONICARR_SAME_STRUCT(ConicarrMessage, ArrayFileMessage);
CONICARR_SAME_FIELD(ConicarrMessage, ArrayFileMessage, text);

CONICARR_SAME_STRUCT(ConicarrView, TunnelView);
CONICARR_SAME_FIELD(ConicarrView, TunnelView, turn);
CONICARR_SAME_FIELD(ConicarrView, TunnelView, move);
CONICARR_SAME_FIELD(ConicarrView, TunnelView, rowsPerDepth);

CONICARR_SAME_STRUCT(ConicarrShape, TunnelShape);
CONICARR_SAME_FIELD(ConicarrShape, TunnelShape, repeats);
CONICARR_SAME_FIELD(ConicarrShape, TunnelShape, twist);

CONICARR_SAME_STRUCT(ConicarrFrameSize, FrameSize);
CONICARR_SAME_FIELD(ConicarrFrameSize, FrameSize, width);
CONICARR_SAME_FIELD(ConicarrFrameSize, FrameSize, height);

CONICARR_SAME_STRUCT(ConicarrFrameFactors, FrameFactors);
CONICARR_SAME_FIELD(ConicarrFrameFactors, FrameFactors, columns);
CONICARR_SAME_FIELD(ConicarrFrameFactors, FrameFactors, rows);

CONICARR_SAME_STRUCT(ConicarrFramePlacement, FramePlacement);
CONICARR_SAME_FIELD(ConicarrFramePlacement, FramePlacement, x);
CONICARR_SAME_FIELD(ConicarrFramePlacement, FramePlacement, y);
CONICARR_SAME_FIELD(ConicarrFramePlacement, FramePlacement, size);

#undef CONICARR_SAME_FIELD
#undef CONICARR_SAME_STRUCT

// The constants the C header spells out.
static_assert(CONICARR_SCREEN_COLUMNS == screenColumns && CONICARR_SCREEN_ROWS == screenRows);
static_assert(CONICARR_TABLE_CELLS == tableCells && CONICARR_ARRAY_BYTES == conicArrayBytes);
static_assert(CONICARR_TEXTURE_SIDE == textureSide && CONICARR_FOG_CLEAR_DEPTH == fogClearDepth);
static_assert(CONICARR_SHORT_FILE == shortFile && CONICARR_PIPE_OR_SOCKET == pipeOrSocket);
static_assert(CONICARR_TEXTURE_KINDS == textureKindCount);

// Each enumerator is its C++ one's value. The functions take an enum's
// value as an int, whatever size a C compiler gives the enum, and the C++
// enums, of underlying type int, hold any int.
template <typename CEnum, typename CppEnum>
constexpr bool sameEnumerator(CEnum c, CppEnum cpp)
{
    static_assert(std::is_same_v<std::underlying_type_t<CppEnum>, int>);
    return static_cast<int>(c) == static_cast<int>(cpp);
}
static_assert(sameEnumerator(CONICARR_CHECKERBOARD, TextureKind::checkerboard) &&
              sameEnumerator(CONICARR_BRICKS, TextureKind::bricks) &&
              sameEnumerator(CONICARR_RINGS, TextureKind::rings) &&
              sameEnumerator(CONICARR_PLASMA, TextureKind::plasma) &&
              sameEnumerator(CONICARR_XOR_PATTERN, TextureKind::xorPattern));
static_assert(sameEnumerator(CONICARR_SQUARE_PIXELS, PixelShape::square) &&
              sameEnumerator(CONICARR_CRT_PIXELS, PixelShape::crt));
static_assert(sameEnumerator(CONICARR_WHOLE_FACTORS, FrameFit::wholeFactors) &&
              sameEnumerator(CONICARR_FIT, FrameFit::fit) && sameEnumerator(CONICARR_STRETCH, FrameFit::stretch));

// The tables in place: the C struct is the C++ one's bytes, and both hold
// only byte arrays, which any type may read.
inline const ConicTables& asTables(const ConicarrTables& tables)
{
    return *reinterpret_cast<const ConicTables*>(&tables);
}
inline ConicTables& asTables(ConicarrTables& tables)
{
    return *reinterpret_cast<ConicTables*>(&tables);
}

// A small value copied across as its bits.
inline TunnelView asView(const ConicarrView& view)
{
    return bitCast<TunnelView>(view);
}
inline TunnelShape asShape(const ConicarrShape& shape)
{
    return bitCast<TunnelShape>(shape);
}
inline FrameSize asFrameSize(const ConicarrFrameSize& size)
{
    return bitCast<FrameSize>(size);
}

// A C++ function's true or false as the C interface's 0 or EINVAL.
inline int doneOrRefused(bool done)
{
    return done ? 0 : EINVAL;
}

inline ConicarrStatus asStatus(const ArrayFileStatus& status)
{
    return bitCast<ConicarrStatus>(status);
}

}  // namespace conicarr::detail
