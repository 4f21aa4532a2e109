#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Renderer.h"
#include "app/TextCache.h"

namespace doodle::app {

// A software renderer drawing into a canvas-sized surface that keeps its pixels, as the window does.
struct SoftwareTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(sdl, TextCache::DefaultFontFile());
  ~SoftwareTarget() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  std::vector<uint32_t> Pixels() {
    SDL_RenderFlush(sdl);
    const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
    std::vector<uint32_t> rgb(pixels, pixels + surface->w * surface->h);
    for (uint32_t& p : rgb) p &= 0xFFFFFFu;
    return rgb;
  }
  bool DrewWhole() const {
    const std::vector<SDL_Rect>& damage = renderer->Damage();
    return damage.size() == 1 && damage[0].w == 1280 && damage[0].h == 720;
  }
};

// How many pixels two frames differ in, and the first of them (top down).
struct PixelDifference {
  size_t count = 0;
  int x = -1, y = -1;
};
inline PixelDifference Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  PixelDifference d;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (d.count++ == 0) d.x = static_cast<int>(i % 1280), d.y = static_cast<int>(i / 1280);
  }
  return d;
}

}  // namespace doodle::app
