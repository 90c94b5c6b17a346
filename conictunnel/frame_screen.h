// A frame on the screen: drawn with drawTunnel straight into an SDL
// streaming texture of the frame's size, with SDL's pitch in bytes, so that
// the renderer copies it one texel to one pixel, and presented.
#pragma once

#include <SDL.h>

#include <memory>

#include "flight.h"
#include "frame_drawing.h"

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

struct Screen {
    SDL_Window* window;
    SDL_Renderer* renderer;
    std::unique_ptr<SDL_Texture, SdlDeleter> texture;
    conicarr::FrameSize textureSize{0, 0};
    int windowedWidth = 0;  // the window's size before fullscreen
    int windowedHeight = 0;
};

// Where the aspect puts the frame in an output of this size; a window too
// small for a whole 320 x 200 shows the frame shrunk.
conicarr::FramePlacement placementFor(Aspect aspect, int width, int height);

// Draws the scene into the texture where the aspect places it in the
// renderer's output, with the keys over it when asked, and presents it;
// false when SDL fails (SDL_GetError says why).
bool present(Screen& screen, const Scene& scene, Aspect aspect, bool showKeys);
