// Tunnel frames drawn from the real tables at 320 x 200 (scale 1) and
// 1280 x 800 (scale 4), the turn and move changing each frame as in an
// animation: drawTunnel in each pixel form beside a memset of the same
// frame (BM_drawTunnel, BM_drawTunnel8, BM_drawTunnelShaded8 and
// BM_drawTunnelFogged beside BM_drawTunnelMemset and BM_drawTunnel8Memset),
// and each renderer path this processor supports in each form
// (BM_drawTunnelPath/PATH/FORM/SCALE), which the summary compares with
// the scalar path. Then the shaped and sized frames, 32-bit, per pixel
// against the frames they are measured by: BM_drawTunnelSized/W/H/REPEATS/
// TWIST, column and row factors apart against the square factor, a twist
// and repeats against none, and stretched sizes against the whole-factor
// frame of the same width.

#include "draw_tunnel_bench.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_renderer.h>
#include "internal/renderer_choice.h"

using namespace conicarr;
using namespace conicarr::detail;

namespace {

// Built on the first call and shared by the benchmarks after that. The comma expression lets a
// static initialiser run the builder once, and callers fetch the tables before their timed loop,
// so the build is never part of a frame's time.
const ConicTables& realTables()
{
    static ConicTables tables;
    static const bool built = (buildConicTables(tables), true);
    (void)built;
    return tables;
}

struct Textures {
    std::vector<std::uint32_t> texels32;
    std::vector<std::uint8_t> texels8, shades, shadeOfDepth;
};

// Made once, like the tables, and only read afterwards, so every form and path draws from the same
// texels and shades.
const Textures& textures()
{
    static const Textures made = [] {
        Textures t;
        t.texels32.resize(textureSide * textureSide);
        t.texels8.resize(textureSide * textureSide);
        t.shades.resize(256 * 256);
        t.shadeOfDepth.resize(256);
        // The product wraps modulo 2^32, which scatters neighbouring texels, and the 8-bit texel
        // is its top byte: index 1 gives 2654435761 and 158, index 2 gives 1013904226 and 60.
        for (std::size_t i = 0; i < t.texels32.size(); ++i) {
            t.texels32[i] = static_cast<std::uint32_t>(i) * 2654435761u;
            t.texels8[i] = static_cast<std::uint8_t>(t.texels32[i] >> 24);
        }
        // Row i / 256 dims the value i % 256, rounding down: row 0 keeps it, row 255 makes it 0,
        // and row 128 turns 200 into 200 * 127 / 255 = 99.
        for (std::size_t i = 0; i < t.shades.size(); ++i)
            t.shades[i] = static_cast<std::uint8_t>((i % 256) * (255 - i / 256) / 255);
        // Falls as the depth byte grows: depth 0 gets 255 and depth 255 gets 0.
        for (std::size_t d = 0; d < t.shadeOfDepth.size(); ++d)
            t.shadeOfDepth[d] = static_cast<std::uint8_t>(255 - d);
        return t;
    }();
    return made;
}

// The forms: which texture, which shades, which pixels.
enum class Form { texels32, texels8, shaded8, fogged32 };
// Part of the benchmark names. Registration and summary both take it from here, so a changed text
// still matches on both sides.
const char* formName(Form form)
{
    switch (form) {
    case Form::texels32:
        return "32";
    case Form::texels8:
        return "8";
    case Form::shaded8:
        return "shaded8";
    case Form::fogged32:
        return "fogged32";
    }
    return "";
}

// Frames of the form and size, drawn by draw(view, pixels, pitch, bytes)
// or, with none, memset.
template <typename Pixel, typename Draw>
void frames(benchmark::State& state, FrameSize size, Draw draw)
{
    // Counted in pixels, while the pitch is in bytes: a 1280-wide 32-bit frame has a pitch of
    // 5120. Rows follow one another without padding, so the memset can fill the frame in one call.
    const std::ptrdiff_t stride = size.width;
    std::vector<Pixel> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height));
    const RowPitch pitch{stride * static_cast<std::ptrdiff_t>(sizeof(Pixel))};
    TunnelView view{0, 0, 4};
    for (auto _ : state) {
        // The byte count is there for the memset; the tunnel draws take it as an unnamed argument
        // and leave it alone.
        draw(view, pixels.data(), pitch, pixels.size() * sizeof(Pixel));
        // Nobody reads the pixels, so without these two calls the compiler could drop the writes
        // being timed.
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        ++view.turn;
        view.move -= 4;
    }
    // The inverted rate is time divided by pixels drawn, kept in seconds: 320 x 200 frames at 32
    // us each give 32e-6 / 64000, or 0.5e-9.
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(pixels.size()) *
                                                            static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Draws one form at the scale in the benchmark's first argument. With a path it calls
// drawFrameWith on exactly that path; with null it goes through drawTunnel, as a user of the
// library would. The form fixes the pixel type of the frame and the texture and shade tables that
// go with it, so a new form needs a case here and a name in formName.
void drawWith(benchmark::State& state, const TunnelPath* path, Form form)
{
    const ConicTables& tables = realTables();
    const Textures& t = textures();
    const int scale = static_cast<int>(state.range(0));
    const FrameSize square = frameSizeOf(FrameFactors{scale, scale});
    switch (form) {
    case Form::texels32:
        frames<std::uint32_t>(state, square, [&](const TunnelView& view, std::uint32_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, texels32Form, tables, t.texels32.data(), nullptr, view, FrameScale{scale},
                                 pixels, pitch)
                 : drawTunnel(tables, t.texels32.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    case Form::texels8:
        frames<std::uint8_t>(state, square, [&](const TunnelView& view, std::uint8_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, texels8Form, tables, t.texels8.data(), nullptr, view, FrameScale{scale}, pixels,
                                 pitch)
                 : drawTunnel(tables, t.texels8.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    // The same 8-bit texels as the plain form, plus the 256 x 256 shade table; the fogged form
    // below takes the 32-bit texels and the 256 shades by depth instead.
    case Form::shaded8:
        frames<std::uint8_t>(state, square, [&](const TunnelView& view, std::uint8_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, shaded8Form, tables, t.texels8.data(), t.shades.data(), view, FrameScale{scale},
                                 pixels, pitch)
                 : drawTunnel(tables, t.texels8.data(), t.shades.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    case Form::fogged32:
        frames<std::uint32_t>(state, square, [&](const TunnelView& view, std::uint32_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, fogged32Form, tables, t.texels32.data(), t.shadeOfDepth.data(), view,
                                 FrameScale{scale}, pixels, pitch)
                 : drawTunnel(tables, t.texels32.data(), t.shadeOfDepth.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    }
}

template <typename Pixel>
void BM_memset(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    frames<Pixel>(state, frameSizeOf(FrameFactors{scale, scale}),
                  [](const TunnelView& view, Pixel* pixels, RowPitch, std::size_t bytes) {
                      // memset keeps only the low byte of turn, so the fill value changes from
                      // frame to frame.
                      std::memset(pixels, view.turn, bytes);
                  });
}

// The null path sends this benchmark and the three after it through drawTunnel itself.
void BM_drawTunnel(benchmark::State& state)
{
    drawWith(state, nullptr, Form::texels32);
}
void BM_drawTunnel8(benchmark::State& state)
{
    drawWith(state, nullptr, Form::texels8);
}
void BM_drawTunnelShaded8(benchmark::State& state)
{
    drawWith(state, nullptr, Form::shaded8);
}
void BM_drawTunnelFogged(benchmark::State& state)
{
    drawWith(state, nullptr, Form::fogged32);
}

// Short repetitions, many of them: the summary takes medians.
void frameRuns(benchmark::internal::Benchmark* b)
{
    // The arguments are the scales, and they end the names the summary looks up, such as
    // BM_drawTunnel/4. A scale removed here loses its summary lines.
    b->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.05)->Repetitions(9)->ReportAggregatesOnly(true);
}

// A 32-bit frame of any size and shape through drawTunnel, the view moving
// as in the frames above.
void BM_drawTunnelSized(benchmark::State& state)
{
    // The arguments are width, height, repeats and twist, in that order. sizedRuns passes them and
    // printTunnelSummary rebuilds the name from them in the same order, so the three must change
    // together.
    const ConicTables& tables = realTables();
    const Textures& t = textures();
    const FrameSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const TunnelShape shape{static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
    frames<std::uint32_t>(state, size, [&](const TunnelView& view, std::uint32_t* pixels, RowPitch pitch, auto) {
        drawTunnel(tables, t.texels32.data(), view, shape, size, pixels, pitch);
    });
}

// Each frame that is measured against another, and that other.
struct SizedPair {
    const char* label;
    std::int64_t width, height, repeats, twist;
    // The frame measured against, in the same order as the fields above.
    std::int64_t byWidth, byHeight, byRepeats, byTwist;
};
// Drives both the registration and the summary, so a new row is run and reported without further
// changes.
const SizedPair sizedPairs[] = {
    {"columns 4, rows 5, against 4 x 4", 1280, 1000, 1, 0, 1280, 800, 1, 0},
    {"columns 5, rows 6 (the crt pixel), against 5 x 5", 1600, 1200, 1, 0, 1600, 1000, 1, 0},
    {"twist 3 and repeats 2, 320 x 200, against none", 320, 200, 2, 3, 320, 200, 1, 0},
    {"twist 3 and repeats 2, 1280 x 800, against none", 1280, 800, 2, 3, 1280, 800, 1, 0},
    {"stretched 1920 x 1080 against 6 x 6", 1920, 1080, 1, 0, 1920, 1200, 1, 0},
    {"stretched 1280 x 720 against 4 x 4", 1280, 720, 1, 0, 1280, 800, 1, 0},
    {"stretched 1366 x 768, no whole column factor, against 4 x 4", 1366, 768, 1, 0, 1280, 800, 1, 0},
};

void sizedRuns(benchmark::internal::Benchmark* b)
{
    // Pairs may share a frame, and each frame is registered once: 1280 x 800 without twist is the
    // measure of four pairs. The seven pairs name 14 frames, of which 11 are distinct.
    std::vector<std::vector<std::int64_t>> frames;
    for (const SizedPair& p : sizedPairs)
        for (std::vector<std::int64_t> args :
             {std::vector<std::int64_t>{p.width, p.height, p.repeats, p.twist},
              std::vector<std::int64_t>{p.byWidth, p.byHeight, p.byRepeats, p.byTwist}})
            if (std::find(frames.begin(), frames.end(), args) == frames.end()) {
                frames.push_back(args);
                b->Args(args);
            }
    b->Unit(benchmark::kMicrosecond)->MinTime(0.05)->Repetitions(9)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_drawTunnel)->Apply(frameRuns);
BENCHMARK(BM_drawTunnelSized)->Apply(sizedRuns);
// Named explicitly, because the summary looks the memsets up by these names and not by the
// template's.
BENCHMARK_TEMPLATE(BM_memset, std::uint32_t)->Name("BM_drawTunnelMemset")->Apply(frameRuns);
BENCHMARK(BM_drawTunnel8)->Apply(frameRuns);
BENCHMARK_TEMPLATE(BM_memset, std::uint8_t)->Name("BM_drawTunnel8Memset")->Apply(frameRuns);
BENCHMARK(BM_drawTunnelShaded8)->Apply(frameRuns);
BENCHMARK(BM_drawTunnelFogged)->Apply(frameRuns);

// Which paths exist is known only at run time, so these cannot use the macros; the call has to
// come before the benchmarks are run. The lambda copies the path pointer and the form, since it
// runs after both loops are over.
void registerTunnelPathBenchmarks()
{
    for (const TunnelPath* path : supportedTunnelPaths())
        for (Form form : {Form::texels32, Form::texels8, Form::shaded8, Form::fogged32})
            benchmark::RegisterBenchmark(
                (std::string("BM_drawTunnelPath/") + path->name + "/" + formName(form)).c_str(),
                [path, form](benchmark::State& state) { drawWith(state, path, form); })
                ->Apply(frameRuns);
}

// Takes the medians by benchmark name, in microseconds, the unit set on all the runs here. A
// benchmark that was filtered out has no entry, and the lines that need it are skipped.
void printTunnelSummary(const std::map<std::string, double>& medians)
{
    // 0 stands for a missing median; the tests for more than 0 below then skip the line and keep
    // it out of a division.
    const auto median = [&](const std::string& name) {
        const auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    };
    const auto sized = [&](std::int64_t w, std::int64_t h, std::int64_t repeats, std::int64_t twist) {
        return median("BM_drawTunnelSized/" + std::to_string(w) + "/" + std::to_string(h) + "/" +
                      std::to_string(repeats) + "/" + std::to_string(twist));
    };
    // Compared per pixel, as the two frames may differ in size: 640 us for 1280 x 1000 against 512
    // us for 1280 x 800 is 0.5 ns a pixel each, printed as 1.00x.
    for (const SizedPair& p : sizedPairs) {
        const double time = sized(p.width, p.height, p.repeats, p.twist);
        const double by = sized(p.byWidth, p.byHeight, p.byRepeats, p.byTwist);
        if (time > 0 && by > 0)
            std::printf("drawTunnel, %s: %.2fx its time per pixel (%.1f us, %.1f us)\n", p.label,
                        time / static_cast<double>(p.width * p.height) /
                            (by / static_cast<double>(p.byWidth * p.byHeight)),
                        time, by);
    }
    // Both names end in a slash, ready for the scale to be appended.
    struct Pair {
        const char* label;
        std::string draw, memset;
    };
    for (const char* scale : {"1", "4"}) {
        const char* size = scale[0] == '1' ? "320 x 200" : "1280 x 800";
        // The shaded and fogged forms have no memset of their own; they use the one with the same
        // pixel size, which fills the same number of bytes.
        for (const Pair& p : {Pair{"32-bit", "BM_drawTunnel/", "BM_drawTunnelMemset/"},
                              Pair{"8-bit", "BM_drawTunnel8/", "BM_drawTunnel8Memset/"},
                              Pair{"shaded 8-bit", "BM_drawTunnelShaded8/", "BM_drawTunnel8Memset/"},
                              Pair{"fogged 32-bit", "BM_drawTunnelFogged/", "BM_drawTunnelMemset/"}}) {
            const double draw = median(p.draw + scale), set = median(p.memset + scale);
            if (draw > 0 && set > 0)
                std::printf("drawTunnel, %s, %s: %.1f us, %.2fx a memset of the frame (%.1f us)\n", size, p.label, draw,
                            draw / set, set);
        }
        // Each vector path against the scalar one and against the path
        // before it in the list, whose code it would otherwise take.
        const TunnelPathList paths = supportedTunnelPaths();
        // Starts at 1 because the first path has none before it to compare with.
        for (int i = 1; i < paths.count; ++i) {
            for (Form form : {Form::texels32, Form::texels8, Form::shaded8, Form::fogged32}) {
                // Completes a name such as BM_drawTunnelPath/PATH/shaded8/4, in the order
                // registration and the scale argument give it.
                const std::string suffix = std::string("/") + formName(form) + "/" + scale;
                const auto time = [&](const TunnelPath* path) {
                    return median(std::string("BM_drawTunnelPath/") + path->name + suffix);
                };
                const double fast = time(paths.unit[i]), plain = time(&scalarPath), before = time(paths.unit[i - 1]);
                if (fast <= 0 || plain <= 0 || before <= 0)
                    continue;
                // A ratio of times, so below 1 is faster: 100 us against 400 us prints 0.25x.
                std::printf("renderer path %s, %s, %s: %.1f us, %.2fx the scalar path's time", paths.unit[i]->name,
                            formName(form), size, fast, fast / plain);
                // The second ratio is printed from the third path of the list on, though a missing
                // median for the path before skips the whole line even at index 1.
                if (i > 1)
                    std::printf(", %.2fx the %s path's", fast / before, paths.unit[i - 1]->name);
                std::printf("\n");
            }
        }
    }
}
