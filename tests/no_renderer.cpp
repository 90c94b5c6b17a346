// Preloaded into conictunnel by its tests: SDL has no renderer to give.
#include <SDL.h>

extern "C" __attribute__((visibility("default"))) SDL_Renderer* SDL_CreateRenderer(SDL_Window*, int, Uint32)
{
    SDL_SetError("the test's renderer refused");
    return nullptr;
}
