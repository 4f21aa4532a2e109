#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/Picture.h"

namespace doodle::app {

// Textures of engine pictures. A picture is found by address and re-uploaded when its pixels change
// (pictures are edited in place by the paint canvas), so a reused address never shows stale pixels.
// On the software renderer a point-filtered picture drawn at a whole multiple of its size gets its
// own texture already enlarged that many times: SDL copies an unscaled texture on its fast path,
// while a scaled, blended copy takes the slow generic one. Nearest-neighbour either way, so the
// pixels on screen are the same. Mirrored pictures are mirrored once too, since a flipped copy is
// also a slow one there.
class PictureCache {
 public:
  explicit PictureCache(SDL_Renderer* renderer);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The texture, ready to draw at that alpha, or null for an empty picture or when the texture
  // cannot be made. An opaque picture drawn at full alpha skips blending: the software renderer
  // copies several times faster that way.
  SDL_Texture* Get(const engine::Picture& picture, Uint8 alpha = 255);
  // The same, for an unrotated copy onto `target` (canvas pixels). When BakesFlips, a mirrored
  // picture comes back already mirrored (copy it plainly); otherwise the caller flips.
  SDL_Texture* Get(const engine::Picture& picture, Uint8 alpha, const SDL_FRect& target, bool flipX = false);
  bool BakesFlips() const { return prescale_; }
  void EndFrame();
  size_t size() const { return entries_.size(); }

  static uint64_t PixelHash(const engine::Picture& picture);
  // The whole factor a picture is drawn at onto target, or 1 when it is not one.
  static int WholeFactor(const engine::Picture& picture, const SDL_FRect& target);

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t hash = 0;
    bool pointFilter = true;
    bool opaque = false;
    uint64_t lastUsedFrame = 0;
  };
  struct Key {
    const engine::Picture* picture;
    int factor;
    bool flipX;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<const void*>{}(key.picture) ^ (static_cast<size_t>(key.factor) << 2) ^
             (static_cast<size_t>(key.flipX) << 1);
    }
  };
  SDL_Texture* Get(const engine::Picture& picture, Uint8 alpha, int factor, bool flipX);
  bool Upload(Entry& entry, const engine::Picture& picture, int factor, bool flipX);

  SDL_Renderer* renderer_;
  bool prescale_ = false;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  uint64_t frame_ = 0;
};

}  // namespace doodle::app
