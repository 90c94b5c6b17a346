// conictunnel's frame at 1920 x 1080, in a window of that size: drawTunnel
// alone into memory, drawn into the streaming texture (lock, draw, unlock:
// the upload, for a renderer that uploads on unlock), and the whole frame
// to the screen (also the clear, the copy and the present). Run it in an X
// server, Xvfb say: bench/run_tunnel_bench.sh does. The renderer is SDL's
// first choice, or SDL_RENDER_DRIVER's; the context names it.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <conicarr/conic_generator.h>
#include <conicarr/tunnel_textures.h>

#include <cstdio>
#include <vector>

#include "frame_screen.h"

namespace {

constexpr int windowWidth = 1920;
constexpr int windowHeight = 1080;

// The benchmark functions receive nothing but a State, so what they share lives here; main fills
// it before any of them runs. The Screen is a local of main, borrowed through a pointer, so it
// must outlast the runs.
struct Bench {
    conicarr::ConicTables tables;
    std::vector<std::uint32_t> texture = std::vector<std::uint32_t>(65536);
    std::vector<std::uint8_t> shades = std::vector<std::uint8_t>(256);
    SDL_Window* window = nullptr;
    Screen* screen = nullptr;
};

Bench bench;

// The frame number enters the view once with each sign, so frame 3 gives {3, -3, 2} and successive
// frames differ. The Scene points into bench and owns none of those buffers.
Scene sceneAt(int frame)
{
    return Scene{&bench.tables, bench.texture.data(), bench.shades.data(), conicarr::TunnelView{frame, -frame, 2},
                 conicarr::TunnelShape{}};
}

Aspect aspectOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? Aspect::square : Aspect::stretch;
}

// Call this after the timing loop, when state.iterations() is the number run. kIsRate divides the
// total by the measured time: 100 frames of 1920 x 1080 are 207,360,000 pixels before that
// division. The first factor is cast to double so that the product is not computed in int.
void label(benchmark::State& state, conicarr::FrameSize size)
{
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(size.width) * size.height *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void drawTunnelAlone(benchmark::State& state)
{
    const conicarr::FrameSize size = placementFor(aspectOf(state), windowWidth, windowHeight).size;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
    int frame = 0;
    for (auto _ : state) {
        // The pitch is in bytes, four to a pixel with no padding: a row of 1920 pixels takes 7680.
        drawScene(sceneAt(++frame), size, pixels.data(), conicarr::RowPitch(size.width * 4));
        benchmark::DoNotOptimize(pixels.data());
    }
    label(state, size);
}

void drawIntoTexture(benchmark::State& state)
{
    const conicarr::FrameSize size = placementFor(aspectOf(state), windowWidth, windowHeight).size;
    // Created ahead of the loop to keep its cost out of the timing. Only a texture with streaming
    // access can be locked.
    SDL_Texture* texture = SDL_CreateTexture(bench.screen->renderer, SDL_PIXELFORMAT_ABGR8888,
                                             SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    int frame = 0;
    for (auto _ : state) {
        void* pixels = nullptr;
        int pitch = 0;
        // SDL sets the pitch, which may exceed width * 4, so each frame uses the one its own lock
        // returned. The pointer holds only until the unlock.
        SDL_LockTexture(texture, nullptr, &pixels, &pitch);
        drawScene(sceneAt(++frame), size, static_cast<std::uint32_t*>(pixels), conicarr::RowPitch(pitch));
        SDL_UnlockTexture(texture);
    }
    SDL_DestroyTexture(texture);
    label(state, size);
}

void frameToScreen(benchmark::State& state)
{
    const conicarr::FrameSize size = placementFor(aspectOf(state), windowWidth, windowHeight).size;
    int frame = 0;
    for (auto _ : state) {
        SDL_PumpEvents();
        if (!present(*bench.screen, sceneAt(++frame), aspectOf(state), false)) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(SDL_GetError());
            break;
        }
    }
    label(state, size);
}

// aspectOf tests only for zero, so the run named stretch:0 is the square one and stretch:2 the
// stretched one.
BENCHMARK(drawTunnelAlone)->Arg(0)->Arg(2)->ArgName("stretch")->Unit(benchmark::kMillisecond);
BENCHMARK(drawIntoTexture)->Arg(0)->Arg(2)->ArgName("stretch")->Unit(benchmark::kMillisecond);
BENCHMARK(frameToScreen)->Arg(0)->Arg(2)->ArgName("stretch")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    conicarr::buildConicTables(bench.tables);
    conicarr::makeTexture(conicarr::TextureKind::checkerboard, bench.texture.data());
    conicarr::makeFogShades(bench.shades.data());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tunnel_window_bench: no display: %s\n", SDL_GetError());
        return 1;
    }
    // No vsync: the frame's own cost, not the display's rate.
    bench.window = SDL_CreateWindow("tunnel_window_bench", 0, 0, windowWidth, windowHeight, 0);
    SDL_Renderer* renderer = bench.window != nullptr ? SDL_CreateRenderer(bench.window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "tunnel_window_bench: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    Screen screen{bench.window, renderer, nullptr};
    bench.screen = &screen;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The context is printed when the benchmarks start, so it must be added before they run.
    benchmark::AddCustomContext("video driver", SDL_GetCurrentVideoDriver());
    benchmark::AddCustomContext("renderer", info.name);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroying the renderer also frees its textures, so the screen gives up its own first, while
    // the handle is still valid.
    screen.texture.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(bench.window);
    SDL_Quit();
    return 0;
}
