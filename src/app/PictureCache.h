#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/Picture.h"

namespace doodle::app {

// Textures of engine pictures. A picture is found by address and re-uploaded when its pixels change
// (pictures are edited in place by the paint canvas), so a reused address never shows stale pixels.
//
// On the software renderer SDL copies an unscaled, unmodulated texture on its fast path, while a
// scaled, tinted or mirrored copy takes a slow generic one. So there a point-filtered picture gets
// textures already enlarged to the size it is drawn at, mirrored and tinted: at once for a whole
// factor, and for any other size or a tint once it is asked for two frames running (a size that
// changes every frame, a fade, keeps SDL's own path). The enlargement samples exactly as SDL's
// nearest-neighbour scaling does, so the pixels on screen are the same.
class PictureCache {
 public:
  explicit PictureCache(SDL_Renderer* renderer);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The texture, ready to draw at that alpha, or null for an empty picture or when the texture
  // cannot be made. An opaque picture drawn at full alpha skips blending: the software renderer
  // copies several times faster that way, and fastest of all from a texture without an alpha
  // channel in the window's own layout, which it copies row by row.
  SDL_Texture* Get(const engine::Picture& picture, Uint8 alpha = 255);

  // A texture to copy onto `target` (canvas pixels), with what is left for the copy to do.
  struct Copy {
    SDL_Texture* texture = nullptr;
    SDL_FRect target{};
    bool mirrored = false;               // already mirrored: copy it without a flip
    SDL_Color tint{255, 255, 255, 255};  // still to apply as colour and alpha modulation
    // Only this part of the texture: a copy at the texture's own size leaves out its see-through
    // edges, which blending would only read and skip.
    bool cropped = false;
    SDL_Rect source{};
    bool opaque = false;      // replaces every pixel of target
    uint64_t generation = 0;  // of the texture's pixels, see NextTextureGeneration
  };
  // The same, tinted by `tint` (colour and alpha), mirrored when flipX; a rotated copy keeps its
  // flip for SDL to do, since SDL mirrors while rotating.
  Copy Prepare(const engine::Picture& picture, SDL_Color tint, const SDL_FRect& target, bool flipX, bool rotated);
  // Copies the picture onto target in the current render target, turned by `degrees` round
  // `centre` (relative to target's corner).
  void Draw(const engine::Picture& picture, SDL_Color tint, const SDL_FRect& target, bool flipX, double degrees = 0,
            SDL_FPoint centre = {});
  // Copies what Prepare made (with the same flipX and degrees).
  void Blit(const Copy& copy, bool flipX, double degrees = 0, SDL_FPoint centre = {});
  void EndFrame();
  size_t size() const { return entries_.size(); }

  static uint64_t PixelHash(const engine::Picture& picture);
  // The whole factor a picture is drawn at onto target, or 1 when it is not one.
  static int WholeFactor(const engine::Picture& picture, const SDL_FRect& target);

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;  // without an alpha channel when opaque and solid textures are made
    SDL_Texture* faded = nullptr;    // an opaque picture drawn at less than full alpha blends from this
    int width = 0, height = 0;
    SDL_Rect visible{};  // the texels that are not wholly see-through
    uint64_t generation = 0, fadedGeneration = 0;
    uint64_t hash = 0;
    bool pointFilter = true;
    bool opaque = false;
    uint64_t lastUsedFrame = 0;
  };
  struct Key {
    const engine::Picture* picture;
    int width, height;  // 0 × 0: the picture's own size
    bool flipX;
    uint32_t tint;  // RGBA, 0xFFFFFFFF for none
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      size_t h = std::hash<const void*>{}(key.picture);
      for (uint64_t part : {uint64_t(key.width) << 32 | uint32_t(key.height), uint64_t(key.tint) << 1 | key.flipX})
        h = (h ^ part) * 0x9E3779B97F4A7C15ull;
      return h;
    }
  };
  // The entry with a texture ready at that alpha, or null.
  Entry* Find(const Key& key, const engine::Picture& picture, Uint8 alpha, bool makeNow);
  SDL_Texture* TextureAt(const Entry& entry, Uint8 alpha) const;
  struct Texels {
    int width, height;
    bool opaque;
    SDL_Rect visible;
  };
  // The texture's pixels for key into texels_.
  Texels MakeTexels(const engine::Picture& picture, const Key& key);
  bool Upload(Entry& entry, const engine::Picture& picture, const Key& key);
  bool UploadFaded(Entry& entry, const engine::Picture& picture, const Key& key);
  SDL_Texture* Reshaped(SDL_Texture* texture, Uint32 format, int width, int height, bool pointFilter);
  uint64_t HashThisFrame(const engine::Picture& picture);

  SDL_Renderer* renderer_;
  bool prescale_ = false;
  // Opaque pictures become textures in the window's layout without alpha (only where that is
  // plain 32-bit XRGB, the usual X11 and Wayland window format).
  bool solid_ = false;
  Uint32 format_ = SDL_PIXELFORMAT_RGBA32;
  std::vector<uint32_t> texels_;  // reused by every upload
  std::unordered_map<Key, Entry, KeyHash> entries_;
  // A picture's hash is worked out once a frame however often it is drawn.
  std::unordered_map<const engine::Picture*, uint64_t> hashes_;
  uint64_t frame_ = 2;  // so a new entry reads as not asked for last frame
};

}  // namespace doodle::app
