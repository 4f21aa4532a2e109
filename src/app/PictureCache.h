#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "engine/Picture.h"

namespace doodle::app {

// Textures of engine pictures. A picture is found by address and re-uploaded when its pixels change
// (pictures are edited in place by the paint canvas), so a reused address never shows stale pixels.
class PictureCache {
 public:
  explicit PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The texture, ready to draw at that alpha, or null for an empty picture or when the texture
  // cannot be made. An opaque picture drawn at full alpha skips blending: the software renderer
  // copies several times faster that way.
  SDL_Texture* Get(const engine::Picture& picture, Uint8 alpha = 255);
  void EndFrame();
  size_t size() const { return entries_.size(); }

  static uint64_t PixelHash(const engine::Picture& picture);

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t hash = 0;
    bool pointFilter = true;
    bool opaque = false;
    uint64_t lastUsedFrame = 0;
  };
  bool Upload(Entry& entry, const engine::Picture& picture);

  SDL_Renderer* renderer_;
  std::unordered_map<const engine::Picture*, Entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace doodle::app
