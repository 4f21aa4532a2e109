#include "app/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace doodle::app {
namespace {
constexpr uint64_t kEvictAfterFrames = 60;
// Enlarged copies stay small: a 50 × 50 drawing at 6× on the title is 300 × 300.
constexpr int kMaxFactor = 16;
constexpr int kMaxEnlargedSide = 1024;
}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  prescale_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

int PictureCache::WholeFactor(const engine::Picture& picture, const SDL_FRect& target) {
  if (!picture.pointFilter || picture.width() <= 0 || picture.height() <= 0) return 1;
  const float fx = target.w / static_cast<float>(picture.width());
  const float fy = target.h / static_cast<float>(picture.height());
  const int factor = static_cast<int>(std::lround(fx));
  if (factor < 2 || factor > kMaxFactor || std::abs(fx - factor) > 1e-3f || std::abs(fy - factor) > 1e-3f) return 1;
  if (picture.width() * factor > kMaxEnlargedSide || picture.height() * factor > kMaxEnlargedSide) return 1;
  return factor;
}

PictureCache::~PictureCache() {
  for (auto& [picture, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

uint64_t PictureCache::PixelHash(const engine::Picture& picture) {
  uint64_t hash = 1469598103934665603ull ^ (uint64_t(picture.width()) << 32 | uint32_t(picture.height()));
  for (const engine::Rgba8& p : picture.pixels()) {
    const uint32_t word = uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24;
    hash = (hash ^ word) * 1099511628211ull;
  }
  return hash;
}

bool PictureCache::Upload(Entry& entry, const engine::Picture& picture, int factor, bool flipX) {
  const int width = picture.width() * factor;
  const int height = picture.height() * factor;
  if (!entry.texture || entry.width != width || entry.height != height) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!entry.texture) {
      engine::Log::Warning(std::string("A picture cannot become a texture: ") + SDL_GetError());
      return false;
    }
    entry.width = width;
    entry.height = height;
  }
  // Pictures keep their bottom row first; textures want the top row first.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
  const auto* source = reinterpret_cast<const uint32_t*>(picture.pixels().data());
  for (int y = 0; y < picture.height(); ++y) {
    uint32_t* row = &texels[static_cast<size_t>(width) * factor * (picture.height() - 1 - y)];
    const uint32_t* from = source + static_cast<size_t>(picture.width()) * y;
    for (int x = 0; x < picture.width(); ++x) {
      const uint32_t texel = from[flipX ? picture.width() - 1 - x : x];
      for (int k = 0; k < factor; ++k) row[x * factor + k] = texel;
    }
    for (int k = 1; k < factor; ++k) std::memcpy(row + static_cast<size_t>(width) * k, row, rowBytes);
  }
  SDL_UpdateTexture(entry.texture, nullptr, texels.data(), static_cast<int>(rowBytes));
  SDL_SetTextureScaleMode(entry.texture, picture.pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  entry.pointFilter = picture.pointFilter;
  entry.opaque =
      std::all_of(picture.pixels().begin(), picture.pixels().end(), [](const engine::Rgba8& p) { return p.a == 255; });
  return true;
}

SDL_Texture* PictureCache::Get(const engine::Picture& picture, Uint8 alpha) { return Get(picture, alpha, 1, false); }

SDL_Texture* PictureCache::Get(const engine::Picture& picture, Uint8 alpha, const SDL_FRect& target, bool flipX) {
  if (!prescale_) return Get(picture, alpha, 1, false);
  return Get(picture, alpha, WholeFactor(picture, target), flipX);
}

SDL_Texture* PictureCache::Get(const engine::Picture& picture, Uint8 alpha, int factor, bool flipX) {
  if (picture.empty()) return nullptr;
  static_assert(sizeof(engine::Rgba8) == 4);
  Entry& entry = entries_[Key{&picture, factor, flipX}];
  entry.lastUsedFrame = frame_;
  const uint64_t hash = PixelHash(picture);
  if (entry.texture && entry.hash == hash && entry.width == picture.width() * factor &&
      entry.height == picture.height() * factor) {
    if (entry.pointFilter != picture.pointFilter) {
      SDL_SetTextureScaleMode(entry.texture, picture.pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      entry.pointFilter = picture.pointFilter;
    }
  } else {
    if (!Upload(entry, picture, factor, flipX)) return nullptr;
    entry.hash = hash;
  }
  SDL_SetTextureBlendMode(entry.texture, entry.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return entry.texture;
}

void PictureCache::EndFrame() {
  ++frame_;
  std::erase_if(entries_, [this](auto& item) {
    if (frame_ - item.second.lastUsedFrame < kEvictAfterFrames) return false;
    if (item.second.texture) SDL_DestroyTexture(item.second.texture);
    return true;
  });
}

}  // namespace doodle::app
