/*
 * Turns pictures into SDL textures and copies them to the render target. Draw runs Prepare and
 * then Blit, and a caller can also keep Prepare's result and do the copy later. Prepare picks a
 * Key and asks Find, which compares the picture's hash with the entry's and goes through Upload
 * and MakeTexels when they differ. These steps share the texel buffer, the hashes and the frame
 * counter, so EndFrame must run once per frame: without it edits go unnoticed and unused sizes
 * pile up.
 */
#include "app/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/TextureGeneration.h"
#include "engine/Log.h"

namespace doodle::app {
namespace {
// An entry last used in frame 100 goes when the counter reaches 160.
constexpr uint64_t kEvictAfterFrames = 60;
// Enlarged copies stay bounded: the battle sky, 320 × 180 at 4×, is the largest.
constexpr int kMaxFactor = 16;
constexpr int kMaxEnlargedSide = 2048;
constexpr uint32_t kNoTint = 0xFFFFFFFFu;
constexpr Uint32 kSolidFormat = SDL_PIXELFORMAT_RGB888;  // XRGB8888

// Red sits in the top byte and alpha in the lowest, the order MakeTexels unpacks; opaque white
// gives kNoTint.
uint32_t Packed(SDL_Color c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }

// Where SDL's nearest-neighbour scaling samples each of `to` pixels from `from`: 16.16 fixed
// point steps starting half a step in.
std::vector<int> Samples(int from, int to) {
  // The count `to` must be above zero. For 2 pixels onto 4 the step is 32768, and the positions
  // 16384, 49152, 81920 and 114688 give 0, 0, 1, 1.
  std::vector<int> at(static_cast<size_t>(to));
  const uint32_t step = (static_cast<uint32_t>(from) << 16) / static_cast<uint32_t>(to);
  uint32_t position = step / 2;
  for (int i = 0; i < to; ++i, position += step) at[static_cast<size_t>(i)] = static_cast<int>(position >> 16);
  return at;
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  prescale_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // The software renderer blends ARGB onto the window's XRGB on its fast path, with no swizzle.
  if (prescale_) format_ = SDL_PIXELFORMAT_ARGB8888;
  // A renderer of its own surface (no window) is taken to draw in that same XRGB.
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  solid_ = prescale_ && (!window || SDL_GetWindowPixelFormat(window) == kSolidFormat);
}

// Both axes must agree on one factor within a thousandth: 16 × 16 onto 64 × 64 gives 4, while 16 ×
// 16 onto 64 × 60 gives 1. A 512-pixel side may grow 4 times, to 2048, but not 5 times.
int PictureCache::WholeFactor(const engine::Picture& picture, const SDL_FRect& target) {
  if (!picture.pointFilter || picture.width() <= 0 || picture.height() <= 0) return 1;
  const float fx = target.w / static_cast<float>(picture.width());
  const float fy = target.h / static_cast<float>(picture.height());
  const int factor = static_cast<int>(std::lround(fx));
  if (factor < 2 || factor > kMaxFactor || std::abs(fx - factor) > 1e-3f || std::abs(fy - factor) > 1e-3f) return 1;
  if (picture.width() * factor > kMaxEnlargedSide || picture.height() * factor > kMaxEnlargedSide) return 1;
  return factor;
}

// The renderer must outlive the cache, because SDL destroys a renderer's textures along with it.
PictureCache::~PictureCache() {
  for (auto& [picture, entry] : entries_)
    for (SDL_Texture* texture : {entry.texture, entry.faded})
      if (texture) SDL_DestroyTexture(texture);
}

// Find takes equal hashes to mean unchanged pixels. The size goes into the starting value, so 2 ×
// 8 and 4 × 4 pictures with the same bytes start apart.
uint64_t PictureCache::PixelHash(const engine::Picture& picture) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t a = 1469598103934665603ull ^ (uint64_t(picture.width()) << 32 | uint32_t(picture.height()));
  uint64_t b = a ^ 0x9E3779B97F4A7C15ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(picture.pixels().data());
  const size_t size = picture.pixels().size() * sizeof(engine::Rgba8);
  size_t i = 0;
  // Two independent lanes of two pixels each: the multiplies overlap instead of queueing.
  for (; i + 16 <= size; i += 16) {
    uint64_t x, y;
    std::memcpy(&x, bytes + i, 8);
    std::memcpy(&y, bytes + i + 8, 8);
    a = (a ^ x) * kPrime;
    b = (b ^ y) * kPrime;
  }
  // Up to three pixels, 12 bytes, are left when the pixel count is not a multiple of four.
  for (; i < size; ++i) a = (a ^ bytes[i]) * kPrime;
  return (a ^ (b >> 29)) * kPrime ^ b;
}

uint64_t PictureCache::HashThisFrame(const engine::Picture& picture) {
  // An edit made after the first look in a frame is noticed in the next one, once EndFrame has
  // cleared the map.
  auto [it, added] = hashes_.try_emplace(&picture, 0);
  if (added) it->second = PixelHash(picture);
  return it->second;
}

// Takes over the texture passed in: one of another format or size is destroyed, so the caller must
// store the result in its place, null included.
SDL_Texture* PictureCache::Reshaped(SDL_Texture* texture, Uint32 format, int width, int height, bool pointFilter) {
  Uint32 has = 0;
  int w = 0, h = 0;
  if (texture &&
      (SDL_QueryTexture(texture, &has, nullptr, &w, &h) != 0 || has != format || w != width || h != height)) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  if (!texture) texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) {
    engine::Log::Warning(std::string("A picture cannot become a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture, pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return texture;
}

// The pixels stay in texels_ until the next call, so a caller uploads them before making others.
PictureCache::Texels PictureCache::MakeTexels(const engine::Picture& picture, const Key& key) {
  const int width = key.width ? key.width : picture.width();
  const int height = key.height ? key.height : picture.height();
  const std::vector<int> columns = Samples(picture.width(), width);
  const std::vector<int> rows = Samples(picture.height(), height);
  const bool tinted = key.tint != kNoTint;
  const uint32_t tr = key.tint >> 24, tg = key.tint >> 16 & 0xFF, tb = key.tint >> 8 & 0xFF, ta = key.tint & 0xFF;
  const bool argb = format_ == SDL_PIXELFORMAT_ARGB8888;
  texels_.resize(static_cast<size_t>(width) * height);
  Texels made{width, height, true, {width, height, 0, 0}};
  for (int y = 0; y < height; ++y) {
    uint32_t* row = &texels_[static_cast<size_t>(width) * y];
    // Textures run top down, pictures bottom up.
    const int from = picture.height() - 1 - rows[static_cast<size_t>(y)];
    // A row sampled from the same source row as the one above is copied from it; at 4× that saves
    // three rows in four. The visible box grows only if it already reached the row above, which
    // means that row had visible texels.
    if (y > 0 && rows[static_cast<size_t>(y)] == rows[static_cast<size_t>(y) - 1]) {
      std::memcpy(row, row - width, static_cast<size_t>(width) * 4);
      if (made.visible.h > 0 && made.visible.y + made.visible.h == y) ++made.visible.h;
      continue;
    }
    int first = width, last = -1;
    for (int x = 0; x < width; ++x) {
      const int column = columns[static_cast<size_t>(key.flipX ? width - 1 - x : x)];
      engine::Rgba8 p = picture.At(column, from);
      if (tinted) {
        // The same integer modulation SDL applies while copying.
        p = {static_cast<uint8_t>(p.r * tr / 255), static_cast<uint8_t>(p.g * tg / 255),
             static_cast<uint8_t>(p.b * tb / 255), static_cast<uint8_t>(p.a * ta / 255)};
      }
      // Checked after tinting, so a tint with alpha 128 makes even an opaque picture blend.
      made.opaque = made.opaque && p.a == 255;
      if (p.a != 0) {
        first = std::min(first, x);
        last = x;
      }
      row[x] = argb ? uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b
                    : uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24;
    }
    if (last >= 0) {
      // visible holds left, top, right, bottom while it grows; made a rect at the end.
      if (made.visible.h == 0) made.visible.y = y;
      made.visible.h = y - made.visible.y + 1;
      made.visible.x = std::min(made.visible.x, first);
      made.visible.w = std::max(made.visible.w, last + 1);
    }
  }
  SDL_Rect& v = made.visible;
  // A picture with no visible texel gets an empty rect, which Blit takes as nothing to copy.
  v = v.h > 0 ? SDL_Rect{v.x, v.y, v.w - v.x, v.h} : SDL_Rect{0, 0, 0, 0};
  if (!argb) {
    // RGBA32 is byte order r, g, b, a whatever the machine's word order.
    for (uint32_t& texel : texels_) {
      const uint8_t bytes[4] = {static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 8),
                                static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 24)};
      std::memcpy(&texel, bytes, 4);
    }
  }
  return made;
}

bool PictureCache::Upload(Entry& entry, const engine::Picture& picture, const Key& key) {
  const Texels made = MakeTexels(picture, key);
  const bool solid = solid_ && made.opaque;
  // Stored before the check, since Reshaped may already have destroyed the old texture.
  entry.texture = Reshaped(entry.texture, solid ? kSolidFormat : format_, made.width, made.height, picture.pointFilter);
  if (!entry.texture) return false;
  if (solid) {
    // The window's XRGB pixels carry 0 where the alpha would be, as SDL's own copies leave it.
    for (uint32_t& texel : texels_) texel &= 0x00FFFFFFu;
  }
  SDL_UpdateTexture(entry.texture, nullptr, texels_.data(), made.width * 4);
  entry.generation = NextTextureGeneration();
  // The faded copy still shows the old pixels; Find makes a new one when an alpha below 255 next
  // needs it.
  if (entry.faded) SDL_DestroyTexture(entry.faded);
  entry.faded = nullptr;
  entry.width = made.width;
  entry.height = made.height;
  entry.visible = made.visible;
  entry.pointFilter = picture.pointFilter;
  entry.opaque = made.opaque;
  return true;
}

bool PictureCache::UploadFaded(Entry& entry, const engine::Picture& picture, const Key& key) {
  // Made afresh because texels_ is shared and Upload clears the alpha byte for solid textures.
  const Texels made = MakeTexels(picture, key);
  entry.faded = Reshaped(entry.faded, format_, made.width, made.height, picture.pointFilter);
  if (!entry.faded) return false;
  SDL_UpdateTexture(entry.faded, nullptr, texels_.data(), made.width * 4);
  entry.fadedGeneration = NextTextureGeneration();
  return true;
}

SDL_Texture* PictureCache::TextureAt(const Entry& entry, Uint8 alpha) const {
  return solid_ && entry.opaque && alpha != 255 ? entry.faded : entry.texture;
}

SDL_Texture* PictureCache::Get(const engine::Picture& picture, Uint8 alpha) {
  const Entry* entry = Find(Key{&picture, 0, 0, false, kNoTint}, picture, alpha, true);
  return entry ? TextureAt(*entry, alpha) : nullptr;
}

PictureCache::Entry* PictureCache::Find(const Key& key, const engine::Picture& picture, Uint8 alpha, bool makeNow) {
  if (picture.empty()) return nullptr;
  static_assert(sizeof(engine::Rgba8) == 4);
  // The entry is created even when null is returned below, so that its frame is remembered. A size
  // first asked for in frame 10 has to wait; in frame 11 the sum 10 + 1 is not below 11, so it is
  // made.
  Entry& entry = entries_[key];
  const uint64_t lastUsed = entry.lastUsedFrame;
  entry.lastUsedFrame = frame_;
  if (!entry.texture && !makeNow && lastUsed + 1 < frame_) return nullptr;  // not asked for last frame: wait
  const uint64_t hash = HashThisFrame(picture);
  if (entry.texture && entry.hash == hash) {
    if (entry.pointFilter != picture.pointFilter) {
      for (SDL_Texture* texture : {entry.texture, entry.faded})
        if (texture) SDL_SetTextureScaleMode(texture, picture.pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      entry.pointFilter = picture.pointFilter;
      // Scaled copies sample differently now.
      entry.generation = NextTextureGeneration();
      entry.fadedGeneration = NextTextureGeneration();
    }
  } else {
    if (!Upload(entry, picture, key)) return nullptr;
    entry.hash = hash;
  }
  if (solid_ && entry.opaque && alpha != 255 && !entry.faded && !UploadFaded(entry, picture, key)) return nullptr;
  // Set on each successful call, as one texture may serve both full and partial alpha. A caller
  // that copies later must read the mode before the next Find changes it.
  SDL_SetTextureBlendMode(TextureAt(entry, alpha),
                          entry.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return &entry;
}

PictureCache::Copy PictureCache::Prepare(const engine::Picture& picture, SDL_Color tint, const SDL_FRect& target,
                                         bool flipX, bool rotated) {
  Copy copy;
  copy.target = target;
  copy.tint = tint;
  const Key base{&picture, 0, 0, false, kNoTint};
  auto use = [&](const Entry* entry, Uint8 alpha) {
    copy.texture = entry ? TextureAt(*entry, alpha) : nullptr;
    if (entry) copy.generation = copy.texture == entry->faded ? entry->fadedGeneration : entry->generation;
    // A turned copy leaves corners of its target uncovered, so it does not count as opaque.
    copy.opaque = entry && entry->opaque && alpha == 255 && !rotated;
  };
  // SDL's software copy truncates the target's size to whole pixels.
  // Compared as floats first: a size far out of range (or not a number) is no int.
  constexpr float kLargest = kMaxEnlargedSide + 1;
  const bool fits = target.w >= 1 && target.h >= 1 && target.w < kLargest && target.h < kLargest;
  const int width = fits ? static_cast<int>(target.w) : 0, height = fits ? static_cast<int>(target.h) : 0;
  // A window smaller than the canvas draws scaled: SDL would scale the enlarged copy once more.
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (!prescale_ || !picture.pointFilter || picture.empty() || !fits || scaleX != 1 || scaleY != 1) {
    // Here SDL does the scaling, flipping and tinting itself, from the texture at the picture's
    // own size.
    use(Find(base, picture, tint.a, true), tint.a);
    return copy;
  }
  const bool ownSize = width == picture.width() && height == picture.height();
  const int factor = WholeFactor(picture, target);
  const bool whole =
      ownSize || (factor > 1 && width == picture.width() * factor && height == picture.height() * factor);
  const bool mirror = flipX && !rotated;
  // At its own size an unmirrored picture shares the 0 × 0 entry with the plain path instead of
  // being stored twice.
  const Key sized{&picture, ownSize ? 0 : width, ownSize ? 0 : height, mirror, kNoTint};
  // The texture's own size: only its visible part is copied, where SDL would put it.
  auto exact = [&](const Entry& entry) {
    copy.mirrored = mirror;
    copy.target = {target.x, target.y, static_cast<float>(width), static_cast<float>(height)};
    // A turned copy stays whole because the centre is relative to the full target's corner.
    // Otherwise a target at x 10.6 whose first three columns are empty is copied to x 13.
    if (rotated || (entry.visible.w == entry.width && entry.visible.h == entry.height)) return;
    copy.cropped = true;
    copy.source = entry.visible;
    copy.target = {std::trunc(target.x) + static_cast<float>(entry.visible.x),
                   std::trunc(target.y) + static_cast<float>(entry.visible.y), static_cast<float>(entry.visible.w),
                   static_cast<float>(entry.visible.h)};
  };
  const bool tinted = Packed(tint) != kNoTint;
  if (tinted) {
    // Colour and alpha are both baked in, so the entry is looked up at alpha 255 and the copy is
    // left with a white tint. Until it exists, the untinted texture below is modulated instead.
    if (const Entry* entry =
            Find(Key{sized.picture, sized.width, sized.height, mirror, Packed(tint)}, picture, 255, false)) {
      use(entry, 255);
      copy.tint = {255, 255, 255, 255};
      exact(*entry);
      return copy;
    }
  }
  if (const Entry* entry = Find(sized, picture, tint.a, whole)) {
    use(entry, tint.a);
    exact(*entry);
    return copy;
  }
  // The size was not asked for last frame, so SDL scales the base texture this time.
  use(Find(base, picture, tint.a, true), tint.a);
  return copy;
}

void PictureCache::Draw(const engine::Picture& picture, SDL_Color tint, const SDL_FRect& target, bool flipX,
                        double degrees, SDL_FPoint centre) {
  Blit(Prepare(picture, tint, target, flipX, degrees != 0), flipX, degrees, centre);
}

void PictureCache::Blit(const Copy& copy, bool flipX, double degrees, SDL_FPoint centre) {
  if (!copy.texture || (copy.cropped && (copy.source.w <= 0 || copy.source.h <= 0))) return;
  // Modulation stays on a texture between copies, so it is set before each one.
  SDL_SetTextureColorMod(copy.texture, copy.tint.r, copy.tint.g, copy.tint.b);
  SDL_SetTextureAlphaMod(copy.texture, copy.tint.a);
  const SDL_Rect* source = copy.cropped ? &copy.source : nullptr;
  const bool flip = flipX && !copy.mirrored;
  if (degrees == 0 && !flip) {
    SDL_RenderCopyF(renderer_, copy.texture, source, &copy.target);
    return;
  }
  SDL_RenderCopyExF(renderer_, copy.texture, source, &copy.target, degrees, &centre,
                    flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void PictureCache::EndFrame() {
  ++frame_;
  hashes_.clear();
  // The counter has already moved on, so an entry used in the frame just ended has age 1.
  std::erase_if(entries_, [this](auto& item) {
    if (frame_ - item.second.lastUsedFrame < kEvictAfterFrames) return false;
    for (SDL_Texture* texture : {item.second.texture, item.second.faded})
      if (texture) SDL_DestroyTexture(texture);
    return true;
  });
}

}  // namespace doodle::app
