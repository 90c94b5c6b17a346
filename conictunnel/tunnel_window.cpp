/*
 * Runs the tunnel in an SDL window. fly sets up the window and renderer, then loops: it queues the
 * scripted input due at this frame, handles the waiting events, presents a frame and moves the
 * flight on. Events and steps change one FlightState, from which sceneOf builds what is drawn or
 * saved. Time comes from the performance counter, or from the frame number in the fixed-step mode.
 * With the clock running and nothing moving, the loop sleeps until input arrives or a short wait
 * runs out.
 */
#include "tunnel_window.h"

#include <SDL.h>

#include <conicarr/tunnel_textures.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "frame_drawing.h"
#include "frame_png.h"
#include "frame_screen.h"
#include "keys.h"

// A volatile sig_atomic_t is a type that a signal handler may write. The loop tests it between
// frames, so a frame under way is finished first.
volatile std::sig_atomic_t quitAsked = 0;

namespace {

// How often the loop looks at quitAsked and the overlay's clock while the
// flight stands still and waits for input.
constexpr int stillWaitMs = 250;
// Used when the setup shows no keys at the start (keysSeconds of 0), so that asking for them still
// has an effect.
constexpr double keysAgainSeconds = 5;

// The pointer's place and the two speeds at the moment the button went down. Motion is measured
// from there, not from the previous event, so rounding does not add up over a drag.
struct Drag {
    bool on = false;
    int x = 0, y = 0, forward = 0, turning = 0;
};

// Everything the loop changes.
struct FlightState {
    Settings settings;
    Motion motion;
    // Indexed by depth when drawing; fly fills it once, before the first frame.
    std::vector<std::uint8_t> fogShades = std::vector<std::uint8_t>(256);
    double keysUntil = 0;  // seconds into the flight
    Drag drag;
    int status = 0;
    bool running = true;
};

double milliseconds()
{
    return 1000.0 * static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Passes pointers into setup and state rather than copies of the texels and shades, so both must
// outlive the scene. s.texture has to be a valid index, as it is not checked here. A null shade
// pointer stands for fog off.
Scene sceneOf(const FlightSetup& setup, const FlightState& state)
{
    const Settings& s = state.settings;
    return Scene{setup.tables, setup.textures[static_cast<std::size_t>(s.texture)].texels.data(),
                 s.fog ? state.fogShades.data() : nullptr, viewOf(state.motion, s),
                 conicarr::TunnelShape{s.repeats, s.twist}};
}

bool isFullscreen(SDL_Window* window)
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for the desktop mode that
    // setFullscreen uses.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Left, the window comes back at the size it had, which not every video
// driver restores by itself.
void setFullscreen(Screen& screen, bool full)
{
    // Without this return, a second request for fullscreen would store the fullscreen size as the
    // window's own. For the same reason the size is read before the switch.
    if (full == isFullscreen(screen.window))
        return;
    if (full)
        SDL_GetWindowSize(screen.window, &screen.windowedWidth, &screen.windowedHeight);
    SDL_SetWindowFullscreen(screen.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!full && screen.windowedWidth > 0)
        SDL_SetWindowSize(screen.window, screen.windowedWidth, screen.windowedHeight);
}

// Saves the current scene at 320 x 200, or with asShown at the size of the frame on the screen,
// without the bars around it. If the output size cannot be had, 320 x 200 stands. A failed save
// sets the status to 1, but the flight goes on.
void save(const FlightSetup& setup, FlightState& state, SDL_Renderer* renderer, bool asShown, const char* programName)
{
    conicarr::FrameSize size{conicarr::screenColumns, conicarr::screenRows};
    int width = 0, height = 0;
    // The renderer's size is in pixels, which on a high-DPI display differ from the window's
    // points.
    if (asShown && SDL_GetRendererOutputSize(renderer, &width, &height) == 0)
        size = placementFor(state.settings.aspect, width, height).size;
    std::string failure;
    const std::filesystem::path path = saveFramePng(sceneOf(setup, state), size, setup.outputDir, failure);
    if (path.empty()) {
        std::fprintf(stderr, "%s: %s\n", programName, failure.c_str());
        state.status = 1;
        return;
    }
    std::printf("%s\n", path.string().c_str());
    std::fflush(stdout);
}

void act(const Action& action, const FlightSetup& setup, FlightState& state, Screen& screen, double seconds,
         const char* programName)
{
    switch (action.command) {
    case Command::change:
        applyChange(action.change, state.settings, state.motion, setup.start, static_cast<int>(setup.textures.size()));
        break;
    case Command::fullscreen:
        setFullscreen(screen, !isFullscreen(screen.window));
        break;
    case Command::leaveFullscreen:
        setFullscreen(screen, false);
        break;
    case Command::save320:
    case Command::saveShown:
        save(setup, state, screen.renderer, action.command == Command::saveShown, programName);
        break;
    case Command::showKeys:
        // Counted from now: with keysSeconds 0, a request at 12 seconds shows the keys until 17.
        state.keysUntil = seconds + (setup.keysSeconds > 0 ? setup.keysSeconds : keysAgainSeconds);
        break;
    case Command::quit:
        state.running = false;
        break;
    }
}

void handle(const SDL_Event& event, const FlightSetup& setup, FlightState& state, Screen& screen, double seconds,
            const char* programName)
{
    switch (event.type) {
    case SDL_QUIT:
        state.running = false;
        break;
    case SDL_KEYDOWN: {
        const std::optional<Action> action = actionOfKey(event.key.keysym.sym, event.key.keysym.mod,
                                                         isFullscreen(screen.window));
        // Held down, only the speeds, the repeats and the twist go on.
        const bool repeats = action && action->command == Command::change && action->change != Change::pause &&
                             action->change != Change::fog && action->change != Change::aspect &&
                             action->change != Change::rowsPerDepth && action->change != Change::nextTexture &&
                             action->change != Change::backToStart;
        // The first press acts whatever the command is; SDL's automatic repeats pass only for the
        // changes let through above, so a held key does not switch pause or fullscreen back and
        // forth.
        if (action && (!event.key.repeat || repeats))
            act(*action, setup, state, screen, seconds, programName);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT)
            break;
        // As on the page, a double-click goes fullscreen, and never out.
        if (event.button.clicks == 2)
            setFullscreen(screen, true);
        state.drag = Drag{true, event.button.x, event.button.y, state.settings.forward, state.settings.turning};
        break;
    case SDL_MOUSEMOTION:
        // The event's own button state is tested as well, so a drag whose release was not seen
        // stops changing the speeds.
        if (state.drag.on && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
            int width = 0, height = 0;
            // Window size in points, the unit of the mouse coordinates; the renderer's pixels
            // would not match them.
            SDL_GetWindowSize(screen.window, &width, &height);
            dragSpeeds(state.settings, state.drag.forward, state.drag.turning, event.motion.x - state.drag.x,
                       event.motion.y - state.drag.y, width, height);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            state.drag.on = false;
        break;
    default:
        break;
    }
}

int fail(const char* programName, const char* what)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, what, SDL_GetError());
    return 1;
}

// The renderer: any SDL offers, with vsync where it has it (not in the
// fixed-step mode, which runs as fast as it can).
SDL_Renderer* createRenderer(SDL_Window* window, bool vsync)
{
    if (vsync)
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC))
            return renderer;
    return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

int fly(const FlightSetup& setup, const char* programName)
{
    // The program's own handlers end the flight on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(programName, "no display");
    // Runs at the program's exit, after fly has returned and its unique_ptrs have released the
    // renderer and the window.
    std::atexit(SDL_Quit);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (setup.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const std::unique_ptr<SDL_Window, SdlDeleter> window(SDL_CreateWindow("conictunnel", SDL_WINDOWPOS_CENTERED,
                                                                          SDL_WINDOWPOS_CENTERED, setup.width,
                                                                          setup.height, flags));
    if (!window)
        return fail(programName, "no window");
    // Declared after the window, so it is destroyed before it.
    const std::unique_ptr<SDL_Renderer, SdlDeleter> renderer(createRenderer(window.get(), setup.stepRate == 0));
    if (!renderer)
        return fail(programName, "no usable renderer");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    // Asked of the renderer itself, as createRenderer may have fallen back to one without vsync.
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Screen screen{window.get(), renderer.get(), nullptr, {0, 0}, setup.width, setup.height};

    FlightState state;
    state.settings = setup.start;
    conicarr::makeFogShades(state.fogShades.data());
    SDL_DisplayMode mode{};
    // The steps' rate: the fixed one if given, else the display's; if that is unknown, Motion's
    // own default stays.
    if (setup.stepRate > 0)
        state.motion.rate = setup.stepRate;
    else if (SDL_GetWindowDisplayMode(window.get(), &mode) == 0 && mode.refresh_rate > 0)
        state.motion.rate = mode.refresh_rate;
    state.keysUntil = setup.keysSeconds;
    const double started = milliseconds();
    double nextFrame = started;
    std::size_t scripted = 0;

    for (int frame = 0; state.running && !quitAsked; ++frame) {
        const double now = milliseconds();
        // In the fixed-step mode frame 90 at a rate of 60 is 1.5 seconds in, however long the
        // drawing took.
        const double seconds = setup.stepRate > 0 ? frame / static_cast<double>(setup.stepRate)
                                                  : (now - started) / 1000;
        int width = 0, height = 0;
        SDL_GetWindowSize(window.get(), &width, &height);
        // Compares the next entry alone, so the script must be in frame order: an entry for a
        // frame already past would hold up those behind it. Queued before the polling below, its
        // input acts in this same frame.
        for (; scripted < setup.script.size() && setup.script[scripted].frame == frame; ++scripted)
            pushScriptEntry(setup.script[scripted], SDL_GetWindowID(window.get()), width, height);
        for (SDL_Event event; state.running && SDL_PollEvent(&event);)
            handle(event, setup, state, screen, seconds, programName);
        if (!state.running)
            break;
        if (!present(screen, sceneOf(setup, state), state.settings.aspect, seconds < state.keysUntil))
            return fail(programName, info.name != nullptr ? info.name : "the renderer");

        // One step a frame, whatever the real time. Nothing waits here, even when the flight
        // stands still, so the frame count goes on to the script's later entries.
        if (setup.stepRate > 0) {
            if (moving(state.settings))
                stepFrames(state.motion, state.settings, 1);
        } else if (moving(state.settings)) {
            advanceTo(state.motion, state.settings, milliseconds());
            if (!vsync) {
                // Without vsync, the loop keeps to the display's rate itself.
                nextFrame = std::max(nextFrame + 1000.0 / state.motion.rate, milliseconds());
                SDL_Delay(static_cast<Uint32>(nextFrame - milliseconds()));
            }
        } else {
            // Still: the next start steps from here; nothing is drawn until
            // something happens, or the keys' overlay is due to go.
            state.motion.lastTime.reset();
            const double overlayLeft = (state.keysUntil - seconds) * 1000;
            // The + 1 makes up for the fraction cut off: 100.4 ms left waits 101, so the overlay
            // is due when the loop wakes.
            const int wait = overlayLeft > 0 ? std::min(stillWaitMs, static_cast<int>(overlayLeft) + 1) : stillWaitMs;
            // With a null event SDL leaves the input in its queue, for the next pass to poll.
            SDL_WaitEventTimeout(nullptr, wait);
            nextFrame = milliseconds();
        }
    }
    return state.status;
}
