#include "app/PictureCache.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace doodle::app {
namespace {
constexpr uint64_t kEvictAfterFrames = 60;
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

bool PictureCache::Upload(Entry& entry, const engine::Picture& picture) {
  if (!entry.texture || entry.width != picture.width() || entry.height != picture.height()) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width(),
                                      picture.height());
    if (!entry.texture) {
      engine::Log::Warning(std::string("A picture cannot become a texture: ") + SDL_GetError());
      return false;
    }
    entry.width = picture.width();
    entry.height = picture.height();
  }
  // Pictures keep their bottom row first; textures want the top row first.
  const size_t rowBytes = static_cast<size_t>(picture.width()) * 4;
  std::vector<uint8_t> flipped(rowBytes * picture.height());
  const auto* source = reinterpret_cast<const uint8_t*>(picture.pixels().data());
  for (int y = 0; y < picture.height(); ++y)
    std::memcpy(&flipped[rowBytes * (picture.height() - 1 - y)], source + rowBytes * y, rowBytes);
  SDL_UpdateTexture(entry.texture, nullptr, flipped.data(), static_cast<int>(rowBytes));
  SDL_SetTextureScaleMode(entry.texture, picture.pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  entry.pointFilter = picture.pointFilter;
  entry.opaque =
      std::all_of(picture.pixels().begin(), picture.pixels().end(), [](const engine::Rgba8& p) { return p.a == 255; });
  return true;
}

SDL_Texture* PictureCache::Get(const engine::Picture& picture, Uint8 alpha) {
  if (picture.empty()) return nullptr;
  static_assert(sizeof(engine::Rgba8) == 4);
  Entry& entry = entries_[&picture];
  entry.lastUsedFrame = frame_;
  const uint64_t hash = PixelHash(picture);
  if (entry.texture && entry.hash == hash && entry.width == picture.width() && entry.height == picture.height()) {
    if (entry.pointFilter != picture.pointFilter) {
      SDL_SetTextureScaleMode(entry.texture, picture.pointFilter ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      entry.pointFilter = picture.pointFilter;
    }
  } else {
    if (!Upload(entry, picture)) return nullptr;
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
