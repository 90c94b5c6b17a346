// Tunnel frames drawn from the real tables at 320 x 200 (scale 1) and
// 1280 x 800 (scale 4), the turn and move changing each frame as in an
// animation: drawTunnel in each pixel form beside a memset of the same
// frame (BM_drawTunnel, BM_drawTunnel8, BM_drawTunnelShaded8 and
// BM_drawTunnelFogged beside BM_drawTunnelMemset and BM_drawTunnel8Memset),
// and each renderer path this processor supports in each form
// (BM_drawTunnelPath/PATH/FORM/SCALE), which the summary compares with
// the scalar path.

#include "draw_tunnel_bench.h"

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

const Textures& textures()
{
    static const Textures made = [] {
        Textures t;
        t.texels32.resize(textureSide * textureSide);
        t.texels8.resize(textureSide * textureSide);
        t.shades.resize(256 * 256);
        t.shadeOfDepth.resize(256);
        for (std::size_t i = 0; i < t.texels32.size(); ++i) {
            t.texels32[i] = static_cast<std::uint32_t>(i) * 2654435761u;
            t.texels8[i] = static_cast<std::uint8_t>(t.texels32[i] >> 24);
        }
        for (std::size_t i = 0; i < t.shades.size(); ++i)
            t.shades[i] = static_cast<std::uint8_t>((i % 256) * (255 - i / 256) / 255);
        for (std::size_t d = 0; d < t.shadeOfDepth.size(); ++d)
            t.shadeOfDepth[d] = static_cast<std::uint8_t>(255 - d);
        return t;
    }();
    return made;
}

// The forms: which texture, which shades, which pixels.
enum class Form { texels32, texels8, shaded8, fogged32 };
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

// Frames of the form at the scale, drawn by draw(view, pixels, pitch) or,
// with none, memset.
template <typename Pixel, typename Draw>
void frames(benchmark::State& state, int scale, Draw draw)
{
    const std::ptrdiff_t stride = screenColumns * scale;
    std::vector<Pixel> pixels(static_cast<std::size_t>(stride) * screenRows * static_cast<std::size_t>(scale));
    const RowPitch pitch{stride * static_cast<std::ptrdiff_t>(sizeof(Pixel))};
    TunnelView view{0, 0, 4};
    for (auto _ : state) {
        draw(view, pixels.data(), pitch, pixels.size() * sizeof(Pixel));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        ++view.turn;
        view.move -= 4;
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(pixels.size()) *
                                                            static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void drawWith(benchmark::State& state, const TunnelPath* path, Form form)
{
    const ConicTables& tables = realTables();
    const Textures& t = textures();
    const int scale = static_cast<int>(state.range(0));
    switch (form) {
    case Form::texels32:
        frames<std::uint32_t>(state, scale, [&](const TunnelView& view, std::uint32_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, tables, t.texels32.data(), view, FrameScale{scale}, pixels, pitch)
                 : drawTunnel(tables, t.texels32.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    case Form::texels8:
        frames<std::uint8_t>(state, scale, [&](const TunnelView& view, std::uint8_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, tables, t.texels8.data(), view, FrameScale{scale}, pixels, pitch)
                 : drawTunnel(tables, t.texels8.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    case Form::shaded8:
        frames<std::uint8_t>(state, scale, [&](const TunnelView& view, std::uint8_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, tables, t.texels8.data(), t.shades.data(), view, FrameScale{scale}, pixels,
                                 pitch)
                 : drawTunnel(tables, t.texels8.data(), t.shades.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    case Form::fogged32:
        frames<std::uint32_t>(state, scale, [&](const TunnelView& view, std::uint32_t* pixels, RowPitch pitch, auto) {
            path ? drawFrameWith(*path, tables, t.texels32.data(), t.shadeOfDepth.data(), view, FrameScale{scale},
                                 pixels, pitch)
                 : drawTunnel(tables, t.texels32.data(), t.shadeOfDepth.data(), view, FrameScale{scale}, pixels, pitch);
        });
        break;
    }
}

template <typename Pixel>
void BM_memset(benchmark::State& state)
{
    frames<Pixel>(state, static_cast<int>(state.range(0)),
                  [](const TunnelView& view, Pixel* pixels, RowPitch, std::size_t bytes) {
                      std::memset(pixels, view.turn, bytes);
                  });
}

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
    b->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->MinTime(0.05)->Repetitions(9)->ReportAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_drawTunnel)->Apply(frameRuns);
BENCHMARK_TEMPLATE(BM_memset, std::uint32_t)->Name("BM_drawTunnelMemset")->Apply(frameRuns);
BENCHMARK(BM_drawTunnel8)->Apply(frameRuns);
BENCHMARK_TEMPLATE(BM_memset, std::uint8_t)->Name("BM_drawTunnel8Memset")->Apply(frameRuns);
BENCHMARK(BM_drawTunnelShaded8)->Apply(frameRuns);
BENCHMARK(BM_drawTunnelFogged)->Apply(frameRuns);

void registerTunnelPathBenchmarks()
{
    for (const TunnelPath* path : supportedTunnelPaths())
        for (Form form : {Form::texels32, Form::texels8, Form::shaded8, Form::fogged32})
            benchmark::RegisterBenchmark(
                (std::string("BM_drawTunnelPath/") + path->name + "/" + formName(form)).c_str(),
                [path, form](benchmark::State& state) { drawWith(state, path, form); })
                ->Apply(frameRuns);
}

void printTunnelSummary(const std::map<std::string, double>& medians)
{
    const auto median = [&](const std::string& name) {
        const auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    };
    struct Pair {
        const char* label;
        std::string draw, memset;
    };
    for (const char* scale : {"1", "4"}) {
        const char* size = scale[0] == '1' ? "320 x 200" : "1280 x 800";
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
        for (int i = 1; i < paths.count; ++i) {
            for (Form form : {Form::texels32, Form::texels8, Form::shaded8, Form::fogged32}) {
                const std::string suffix = std::string("/") + formName(form) + "/" + scale;
                const auto time = [&](const TunnelPath* path) {
                    return median(std::string("BM_drawTunnelPath/") + path->name + suffix);
                };
                const double fast = time(paths.unit[i]), plain = time(&scalarPath), before = time(paths.unit[i - 1]);
                if (fast <= 0 || plain <= 0 || before <= 0)
                    continue;
                std::printf("renderer path %s, %s, %s: %.1f us, %.2fx the scalar path's time", paths.unit[i]->name,
                            formName(form), size, fast, fast / plain);
                if (i > 1)
                    std::printf(", %.2fx the %s path's", fast / before, paths.unit[i - 1]->name);
                std::printf("\n");
            }
        }
    }
}
