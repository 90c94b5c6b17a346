// One tunnel frame drawn from the real tables, 32-bit texels, at 320 x 200
// (scale 1) and 1280 x 800 (scale 4); the turn and move change each frame,
// as in an animation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_renderer.h>

using namespace conicarr;

namespace {

void BM_drawTunnel(benchmark::State& state)
{
    static ConicTables tables;
    buildConicTables(tables);
    const int scale = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> texture(textureSide * textureSide);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<std::uint32_t>(i) * 2654435761u;
    const std::ptrdiff_t stride = screenColumns * scale;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * screenRows * static_cast<std::size_t>(scale));
    TunnelView view{0, 0, 4};
    for (auto _ : state) {
        drawTunnel(tables, texture.data(), view, FrameScale{scale}, pixels.data(),
                   RowPitch{stride * static_cast<std::ptrdiff_t>(sizeof pixels[0])});
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        ++view.turn;
        view.move -= 4;
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(pixels.size()) *
                                                            static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_drawTunnel)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
