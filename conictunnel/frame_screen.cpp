/*
 * Brings a frame to the window: the renderer's output size decides the placement, the placement
 * decides the texture's size, and the scene is drawn into the locked texture, which is then copied
 * onto black. The texture stays in Screen between calls and is made anew when the frame's size
 * changes. An SDL failure that is noticed ends the call before anything is presented.
 */
#include "frame_screen.h"

#include <algorithm>

#include "keys.h"
#include "overlay.h"

conicarr::FramePlacement placementFor(Aspect aspect, int width, int height)
{
    const conicarr::PixelShape shape = aspect == Aspect::crt ? conicarr::PixelShape::crt : conicarr::PixelShape::square;
    const conicarr::FrameFit fit = aspect == Aspect::stretch ? conicarr::FrameFit::stretch
                                                             : conicarr::FrameFit::wholeFactors;
    conicarr::FramePlacement place = conicarr::placeFrame(width, height, shape, fit);
    // A width below 1 means that no whole factor fits; only then is the frame scaled to fit.
    if (place.size.width < 1)
        place = conicarr::placeFrame(width, height, shape, conicarr::FrameFit::fit);
    return place;
}

bool present(Screen& screen, const Scene& scene, Aspect aspect, bool showKeys)
{
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(screen.renderer, &width, &height) != 0)
        return false;
    const conicarr::FramePlacement place = placementFor(aspect, width, height);
    const conicarr::FrameSize size = place.size;
    if (size.width < 1 || size.height < 1) {
        // A window with no room at all, minimised say: nothing to draw.
        SDL_RenderPresent(screen.renderer);
        return true;
    }
    if (!screen.texture || screen.textureSize.width != size.width || screen.textureSize.height != size.height) {
        screen.texture.reset(SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                               size.width, size.height));
        if (!screen.texture)
            return false;
        SDL_SetTextureBlendMode(screen.texture.get(), SDL_BLENDMODE_NONE);
        screen.textureSize = size;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen.texture.get(), nullptr, &pixels, &pitch) != 0)
        return false;
    auto* frame = static_cast<std::uint32_t*>(pixels);
    drawScene(scene, size, frame, conicarr::RowPitch(pitch));
    // The words grow with the frame by whole factors, the smaller of the two: 960 x 400 gives
    // min(3, 2) = 2, and a shrunk 300 x 180 gives 0, raised to 1.
    if (showKeys)
        drawOverlay(frame, pitch, size.width, size.height, keysOverlay(),
                    std::max(1, std::min(size.width / 320, size.height / 200)));
    SDL_UnlockTexture(screen.texture.get());
    const SDL_Rect where{place.x, place.y, size.width, size.height};
    // The clear paints the borders around the frame; after a present the back buffer's old content
    // can't be relied on.
    if (SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(screen.renderer) != 0 ||
        SDL_RenderCopy(screen.renderer, screen.texture.get(), nullptr, &where) != 0)
        return false;
    SDL_RenderPresent(screen.renderer);
    return true;
}
