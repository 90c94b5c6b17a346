// The textures and shades of tunnel_textures.h against what the header
// promises: the built-in textures with their pinned bytes, named, opaque
// and repeating every 256 texels both ways; any picture made into a texture
// by the nearest pixel to each texel's centre, laid over black; the fog's
// curve against its floating-point statement; and the shade table, nearest
// palette colour of each texel mixed toward the fog, against grey ramps
// whose nearest grey can be computed, a palette of distinct colours, ties,
// and the fogged drawTunnel's frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_renderer.h>
#include <conicarr/tunnel_textures.h>
#include "internal/texture_check.h"
#include "textures/texture_patterns.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

constexpr int side = 256;
constexpr std::size_t texelCount = side * side;
constexpr std::uint32_t untouched = 0x5A5A5A5A;

TextureKind kindAt(int i)
{
    return static_cast<TextureKind>(i);
}

int channelOf(std::uint32_t texel, int channel)
{
    return static_cast<int>((texel >> (8 * channel)) & 0xFF);
}

TEST(BuiltInTextures, MakeTheBytesTheirCrcsPin)
{
    const int differing = checkTextureCrcs(
        [](const TextureOutcome& o, void*) {
            EXPECT_EQ(o.crc, o.pinned) << textureName(o.kind) << " makes other bytes than the pinned ones";
        },
        nullptr);
    EXPECT_EQ(differing, 0);
}

TEST(BuiltInTextures, AreNamedAndFoundByName)
{
    const char* expected[textureKindCount] = {"checkerboard", "bricks", "rings", "plasma", "xor"};
    for (int i = 0; i < textureKindCount; ++i) {
        ASSERT_STREQ(textureName(kindAt(i)), expected[i]);
        TextureKind found = kindAt((i + 1) % textureKindCount);
        EXPECT_TRUE(findTexture(expected[i], found));
        EXPECT_EQ(found, kindAt(i));
    }
    for (const char* name : {"Plasma", "xorPattern", "", "plasma "}) {
        TextureKind kept = TextureKind::rings;
        EXPECT_FALSE(findTexture(name, kept)) << '"' << name << '"';
        EXPECT_EQ(kept, TextureKind::rings);
    }
    TextureKind kept = TextureKind::rings;
    EXPECT_FALSE(findTexture(nullptr, kept));
    EXPECT_EQ(kept, TextureKind::rings);
}

TEST(BuiltInTextures, RefuseAKindOutsideTheListOrNoTexels)
{
    std::vector<std::uint32_t> texels(texelCount, untouched);
    for (int outside : {-1, textureKindCount, 1000}) {
        EXPECT_FALSE(makeTexture(kindAt(outside), texels.data())) << outside;
        EXPECT_EQ(textureName(kindAt(outside)), nullptr) << outside;
    }
    EXPECT_EQ(std::count(texels.begin(), texels.end(), untouched), static_cast<long>(texelCount));
    EXPECT_FALSE(makeTexture(TextureKind::plasma, nullptr));
}

TEST(BuiltInTextures, AreOpaque)
{
    std::vector<std::uint32_t> texels(texelCount);
    for (int i = 0; i < textureKindCount; ++i) {
        ASSERT_TRUE(makeTexture(kindAt(i), texels.data()));
        EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](std::uint32_t t) { return t >> 24 == 0xFF; }))
            << textureName(kindAt(i));
    }
}

// No seam: each pattern, taken a whole texture away in any direction,
// is the same texel, and each texture is that pattern over 0 to 255.
TEST(BuiltInTextures, RepeatEvery256TexelsBothWays)
{
    const SineTurn sine = makeSineTurn();
    constexpr std::pair<int, int> shifts[] = {{side, 0}, {-side, 0}, {0, side}, {0, -side}, {side, -side}};
    std::vector<std::uint32_t> texels(texelCount);
    for (int i = 0; i < textureKindCount; ++i) {
        const TextureKind kind = kindAt(i);
        ASSERT_TRUE(makeTexture(kind, texels.data()));
        int seams = 0;
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                const std::uint32_t texel = texels[static_cast<std::size_t>(row) * side + column];
                ASSERT_EQ(patternTexel(kind, sine, column, row), texel);
                for (const auto& [across, down] : shifts)
                    seams += patternTexel(kind, sine, column + across, row + down) != texel;
            }
        EXPECT_EQ(seams, 0) << textureName(kind) << " does not repeat every 256 texels";
    }
}

// What a seam looks like: the step from row 255 to row 0 (column 255 to
// column 0) greater than every step between neighbouring rows (columns)
// inside. A step is the sum of the channels' differences along the line.
TEST(BuiltInTextures, StepNoMoreAcrossTheWrapThanInside)
{
    std::vector<std::uint32_t> texels(texelCount);
    const auto at = [&texels](int column, int row) { return texels[static_cast<std::size_t>(row) * side + column]; };
    const auto step = [&](bool rows, int a, int b) {
        long sum = 0;
        for (int along = 0; along < side; ++along)
            for (int channel = 0; channel < 3; ++channel)
                sum += std::abs(channelOf(rows ? at(along, a) : at(a, along), channel) -
                                channelOf(rows ? at(along, b) : at(b, along), channel));
        return sum;
    };
    for (int i = 0; i < textureKindCount; ++i) {
        ASSERT_TRUE(makeTexture(kindAt(i), texels.data()));
        for (const bool rows : {true, false}) {
            long inside = 0;
            for (int line = 0; line + 1 < side; ++line)
                inside = std::max(inside, step(rows, line, line + 1));
            EXPECT_LE(step(rows, side - 1, 0), inside)
                << textureName(kindAt(i)) << (rows ? ": row 255 to row 0" : ": column 255 to column 0");
        }
    }
}

// A picture whose every pixel says where it is: red, green and blue the
// low, middle and high bytes of its number, y * width + x; opaque.
std::vector<std::uint8_t> whereabouts(int width, int height, std::ptrdiff_t stride)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t number = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) +
                                         static_cast<std::uint32_t>(x);
            std::uint8_t* pixel =
                &rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + 4 * static_cast<std::size_t>(x)];
            for (int byte = 0; byte < 3; ++byte)
                pixel[byte] = static_cast<std::uint8_t>(number >> (8 * byte));
            pixel[3] = 255;
        }
    return rgba;
}

TEST(TextureFromPixels, TakesThePixelNearestEachTexelsCentre)
{
    struct Size {
        int width, height, padding;  // padding: bytes past the row in the stride
    };
    // Sizes above and below 256 each way, odd ones, padded rows, and a
    // width whose 511 times overflows an int.
    for (const Size size : {Size{256, 256, 0},
                            {1, 1, 0},
                            {3, 2, 4},
                            {255, 257, 0},
                            {512, 512, 12},
                            {1000, 7, 0},
                            {2, 3000, 8},
                            {320, 200, 0},
                            {4'300'000, 1, 0}}) {
        const std::ptrdiff_t stride = 4 * static_cast<std::ptrdiff_t>(size.width) + size.padding;
        const std::vector<std::uint8_t> rgba = whereabouts(size.width, size.height, stride);
        std::vector<std::uint32_t> texels(texelCount, untouched);
        ASSERT_TRUE(textureFromPixels(rgba.data(), size.width, size.height, stride, texels.data()));
        int wrong = 0;
        for (int row = 0; row < side && wrong < 3; ++row)
            for (int column = 0; column < side && wrong < 3; ++column) {
                // The centre of the texel, in pixels, rounded down.
                const auto x = static_cast<std::uint32_t>(std::floor((column + 0.5) * size.width / side));
                const auto y = static_cast<std::uint32_t>(std::floor((row + 0.5) * size.height / side));
                const std::uint32_t expected = 0xFF000000u |
                                               ((y * static_cast<std::uint32_t>(size.width) + x) & 0xFFFFFF);
                const std::uint32_t got = texels[static_cast<std::size_t>(row) * side + column];
                if (got != expected) {
                    ++wrong;
                    ADD_FAILURE() << size.width << " x " << size.height << ": texel (" << column << ", " << row
                                  << ") should be pixel (" << x << ", " << y << ")";
                }
            }
    }
}

TEST(TextureFromPixels, LaysEachPixelOverBlack)
{
    // Pixel (x, y): every colour byte x, alpha y.
    std::vector<std::uint8_t> rgba(texelCount * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(x);
            pixel[3] = static_cast<std::uint8_t>(y);
        }
    std::vector<std::uint32_t> texels(texelCount);
    ASSERT_TRUE(textureFromPixels(rgba.data(), side, side, 4 * side, texels.data()));
    for (int alpha = 0; alpha < side; ++alpha)
        for (int colour = 0; colour < side; ++colour) {
            const std::uint32_t texel = texels[static_cast<std::size_t>(alpha) * side + colour];
            for (int channel = 0; channel < 3; ++channel) {
                ASSERT_EQ(channelOf(texel, channel), (colour * alpha + 127) / 255)
                    << "colour " << colour << ", alpha " << alpha;
                ASSERT_NEAR(channelOf(texel, channel), colour * alpha / 255.0, 0.5);
            }
            ASSERT_EQ(texel >> 24, 0xFFu);
        }
}

TEST(TextureFromPixels, RefusesWhatIsNoPicture)
{
    const std::vector<std::uint8_t> rgba = whereabouts(16, 16, 64);
    std::vector<std::uint32_t> texels(texelCount, untouched);
    struct Refused {
        const std::uint8_t* rgba;
        int width, height;
        std::ptrdiff_t stride;
        std::uint32_t* texels;
    };
    for (const Refused r : {Refused{nullptr, 16, 16, 64, texels.data()},
                            {rgba.data(), 16, 16, 64, nullptr},
                            {rgba.data(), 0, 16, 64, texels.data()},
                            {rgba.data(), 16, 0, 64, texels.data()},
                            {rgba.data(), -16, 16, 64, texels.data()},
                            {rgba.data(), 16, 16, 63, texels.data()},
                            {rgba.data(), 16, 16, -64, texels.data()}})
        EXPECT_FALSE(textureFromPixels(r.rgba, r.width, r.height, r.stride, r.texels))
            << r.width << " x " << r.height << ", stride " << r.stride;
    EXPECT_EQ(std::count(texels.begin(), texels.end(), untouched), static_cast<long>(texelCount));
}

TEST(FogShades, FollowTheCurveAsStated)
{
    std::uint8_t shades[256];
    ASSERT_TRUE(makeFogShades(shades));
    for (int depth = 0; depth < 256; ++depth) {
        const double curve = 255 * std::pow(std::min(1.0, depth / static_cast<double>(fogClearDepth)), 1.5);
        EXPECT_EQ(shades[depth], std::floor(curve + 0.5)) << "depth " << depth;
    }
    EXPECT_EQ(shades[0], 0);
    EXPECT_EQ(shades[100], 139);
    EXPECT_EQ(shades[fogClearDepth - 1], 252);
    EXPECT_EQ(shades[fogClearDepth], 255);
    EXPECT_FALSE(makeFogShades(nullptr));
}

// (c * s + f * (255 - s) + 127) / 255, as the header states it.
int mixedToward(int colour, int fog, int shade)
{
    return (colour * shade + fog * (255 - shade) + 127) / 255;
}

std::vector<std::uint8_t> greyRamp()
{
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<std::uint8_t>(i);
    return palette;
}

std::vector<std::uint8_t> fogCurve()
{
    std::vector<std::uint8_t> shades(256);
    makeFogShades(shades.data());
    return shades;
}

// Through a grey ramp the nearest grey is known: for a grey fog the mixed
// grey itself, and for any fog the grey nearest the mean of the mixed
// channels, sum / 3 rounded, which never lies halfway.
TEST(ShadeTable, ThroughAGreyRampIsTheComputedNearestGrey)
{
    const std::vector<std::uint8_t> palette = greyRamp();
    const std::vector<std::uint8_t> curve = fogCurve();
    constexpr std::uint8_t fogs[][3] = {{0, 0, 0}, {255, 255, 255}, {90, 90, 90}, {200, 100, 50}, {0, 255, 17}};
    for (const auto& fog : fogs) {
        std::vector<std::uint8_t> shades(texelCount);
        ASSERT_TRUE(makeShadeTable(palette.data(), fog, shades.data()));
        int wrong = 0;
        for (int depth = 0; depth < 256 && wrong < 3; ++depth)
            for (int texel = 0; texel < 256 && wrong < 3; ++texel) {
                int sum = 0;
                for (int channel = 0; channel < 3; ++channel)
                    sum += mixedToward(texel, fog[channel], curve[depth]);
                const int expected = (sum + 1) / 3;
                if (shades[static_cast<std::size_t>(depth) * 256 + texel] != expected) {
                    ++wrong;
                    ADD_FAILURE() << "fog (" << int{fog[0]} << ", " << int{fog[1]} << ", " << int{fog[2]} << "), depth "
                                  << depth << ", texel " << texel << ": "
                                  << int{shades[static_cast<std::size_t>(depth) * 256 + texel]} << ", not " << expected;
                }
            }
    }
}

std::vector<std::uint8_t> distinctColours()
{
    std::vector<std::uint8_t> palette(768);
    std::mt19937 random(2027);
    for (int i = 0; i < 256; ++i) {
        bool repeated = true;
        while (repeated) {
            for (int channel = 0; channel < 3; ++channel)
                palette[3 * i + channel] = static_cast<std::uint8_t>(random());
            repeated = false;
            for (int j = 0; j < i; ++j)
                repeated = repeated || std::memcmp(&palette[3 * i], &palette[3 * j], 3) == 0;
        }
    }
    return palette;
}

TEST(ShadeTable, WithoutFogIsTheIdentityAndAtFullFogTheFogsColour)
{
    const std::vector<std::uint8_t> palette = distinctColours();
    const std::uint8_t fogInPalette[3] = {palette[3 * 77], palette[3 * 77 + 1], palette[3 * 77 + 2]};
    std::vector<std::uint8_t> shades(texelCount);
    ASSERT_TRUE(makeShadeTable(palette.data(), fogInPalette, shades.data()));
    for (int depth = fogClearDepth; depth < 256; ++depth)
        for (int texel = 0; texel < 256; ++texel)
            ASSERT_EQ(shades[static_cast<std::size_t>(depth) * 256 + texel], texel) << "depth " << depth;
    // Depth 0 is all fog: every texel becomes the fog's own colour.
    for (int texel = 0; texel < 256; ++texel)
        ASSERT_EQ(shades[texel], 77) << "texel " << texel;

    // A curve of the caller's: no fog anywhere, every row the identity;
    // all fog, every entry the fog.
    for (const int shade : {255, 0}) {
        const std::vector<std::uint8_t> curve(256, static_cast<std::uint8_t>(shade));
        ASSERT_TRUE(makeShadeTable(palette.data(), fogInPalette, curve.data(), shades.data()));
        for (std::size_t entry = 0; entry < texelCount; ++entry)
            ASSERT_EQ(shades[entry], shade == 255 ? entry % 256 : 77) << "shade " << shade << ", entry " << entry;
    }
}

TEST(ShadeTable, TakesTheLowestIndexOfEqualColours)
{
    std::vector<std::uint8_t> palette = greyRamp();
    // Index 200 becomes a second grey 10: texels 10 and 200 both map to
    // index 10. Grey 200 is then left with 199 and 201, equally far: 199.
    palette[3 * 200] = palette[3 * 200 + 1] = palette[3 * 200 + 2] = 10;
    const std::uint8_t black[3] = {0, 0, 0};
    std::vector<std::uint8_t> shades(texelCount);
    const std::vector<std::uint8_t> noFog(256, 255);
    ASSERT_TRUE(makeShadeTable(palette.data(), black, noFog.data(), shades.data()));
    EXPECT_EQ(shades[10], 10);
    EXPECT_EQ(shades[200], 10);
    EXPECT_EQ(shades[199], 199);
    // Texel 255 at shade 200 toward black is grey 200.
    ASSERT_EQ(mixedToward(255, 0, 200), 200);
    const std::vector<std::uint8_t> fog200(256, 200);
    ASSERT_TRUE(makeShadeTable(palette.data(), black, fog200.data(), shades.data()));
    EXPECT_EQ(shades[255], 199);
}

TEST(ShadeTable, RefusesNullPointers)
{
    const std::vector<std::uint8_t> palette = greyRamp();
    const std::vector<std::uint8_t> curve = fogCurve();
    const std::uint8_t fog[3] = {0, 0, 0};
    std::vector<std::uint8_t> shades(texelCount, 0x5A);
    EXPECT_FALSE(makeShadeTable(nullptr, fog, shades.data()));
    EXPECT_FALSE(makeShadeTable(palette.data(), nullptr, shades.data()));
    EXPECT_FALSE(makeShadeTable(palette.data(), fog, nullptr));
    EXPECT_FALSE(makeShadeTable(palette.data(), fog, nullptr, shades.data()));
    EXPECT_FALSE(makeShadeTable(nullptr, fog, curve.data(), shades.data()));
    EXPECT_EQ(std::count(shades.begin(), shades.end(), 0x5A), static_cast<long>(texelCount));
}

// The shaded 8-bit frame through a grey ramp fogged toward black is the
// fogged 32-bit frame of the same greys: the two forms fog alike.
TEST(ShadeTable, ShadesAsTheFoggedDrawTunnelFogs)
{
    static ConicTables tables;
    buildConicTables(tables);
    const std::vector<std::uint8_t> palette = greyRamp();
    const std::uint8_t black[3] = {0, 0, 0};
    std::vector<std::uint8_t> shades(texelCount);
    ASSERT_TRUE(makeShadeTable(palette.data(), black, shades.data()));
    const std::vector<std::uint8_t> curve = fogCurve();

    std::vector<std::uint8_t> greys(texelCount);
    std::vector<std::uint32_t> texels(texelCount);
    for (std::size_t i = 0; i < texelCount; ++i) {
        greys[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        texels[i] = 0xFF000000u | greys[i] * 0x010101u;
    }
    std::vector<std::uint8_t> shaded(tableCells);
    std::vector<std::uint32_t> fogged(tableCells);
    const TunnelView view{5, -9, 2};
    ASSERT_TRUE(
        drawTunnel(tables, greys.data(), shades.data(), view, FrameScale{1}, shaded.data(), RowPitch{screenColumns}));
    ASSERT_TRUE(drawTunnel(tables, texels.data(), curve.data(), view, FrameScale{1}, fogged.data(),
                           RowPitch{screenColumns * 4}));
    for (std::size_t cell = 0; cell < tableCells; ++cell)
        ASSERT_EQ(0xFF000000u | shaded[cell] * 0x010101u, fogged[cell]) << "cell " << cell;
}

}  // namespace
