/*
 * Renders text into SDL textures and keeps them, keyed by text and style. The constructor opens
 * the four standard sizes together or none, and other sizes are opened when first asked for. Get
 * finds or renders an entry, and Measure goes through Get when there is a font. EndFrame moves the
 * frame count that eviction relies on, so it belongs at the end of every frame. The cache must be
 * destroyed before its renderer.
 */
#include "app/TextCache.h"

#include <algorithm>
#include <cstdlib>

#include "app/TextureGeneration.h"
#include "engine/Log.h"

namespace doodle::app {
namespace {

// Nothing is evicted up to this many entries, however old they are.
constexpr size_t kKeepEntries = 256;
constexpr uint64_t kEvictAfterFrames = 120;

// The numbers end in colons, the colour is exactly four bytes and the text comes last, so two
// different requests cannot share a key, even if the text contains colons.
std::string Key(const std::string& text, int size, SDL_Color color, int wrapWidth, int align) {
  std::string key;
  key.reserve(text.size() + 24);
  key += std::to_string(size) + ':' + std::to_string(wrapWidth) + ':' + std::to_string(align) + ':';
  key += static_cast<char>(color.r);
  key += static_cast<char>(color.g);
  key += static_cast<char>(color.b);
  key += static_cast<char>(color.a);
  key += text;
  return key;
}

}  // namespace

std::filesystem::path TextCache::DefaultFontFile() {
  if (const char* custom = std::getenv("DOODLE_BRAWL_FONT"); custom && *custom) return custom;
  return "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
}

TextCache::TextCache(SDL_Renderer* renderer, const std::filesystem::path& fontFile)
    : renderer_(renderer), fontFile_(fontFile) {
  if (TTF_Init() != 0) {
    engine::Log::Error(std::string("Text is drawn as boxes: SDL_ttf does not start: ") + TTF_GetError());
    return;
  }
  for (int i = 0; i < 4; ++i) {
    fonts_[i] = TTF_OpenFont(fontFile.c_str(), 16 * (i + 1));
    if (!fonts_[i]) {
      engine::Log::Error("Text is drawn as boxes: font " + fontFile.string() + " cannot be opened (" + TTF_GetError() +
                         "); install fonts-dotgothic16 or set DOODLE_BRAWL_FONT.");
      // One size that fails closes them all, so hasFont can judge by the first alone.
      for (auto& font : fonts_) {
        if (font) TTF_CloseFont(font);
        font = nullptr;
      }
      return;
    }
    TTF_SetFontHinting(fonts_[i], TTF_HINTING_MONO);
  }
}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto* font : fonts_)
    if (font) TTF_CloseFont(font);
  for (auto& [size, font] : otherSizes_)
    if (font) TTF_CloseFont(font);
  // Last, because fonts must be closed while SDL_ttf is still running.
  if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::Font(int size) const {
  // Multiples of 16 are held to 16..64, so 80 gets the 64 px font. Without a font this returns
  // null.
  if (size % 16 == 0 || !hasFont()) return fonts_[std::clamp(size / 16, 1, 4) - 1];
  size = std::clamp(size, 8, 64);
  // A failed size stays in the map as null, so it is tried and logged just once. The fallback
  // rounds to the nearest standard size: 23 gives 16, 24 gives 32.
  auto [it, added] = otherSizes_.try_emplace(size, nullptr);
  if (added) {
    it->second = TTF_OpenFont(fontFile_.c_str(), size);
    if (it->second)
      TTF_SetFontHinting(it->second, TTF_HINTING_MONO);
    else
      engine::Log::Warning("Font at " + std::to_string(size) + " px: " + TTF_GetError());
  }
  // A size that does not open falls back to the nearest standard one.
  return it->second ? it->second : fonts_[std::clamp((size + 8) / 16, 1, 4) - 1];
}

SDL_Point TextCache::Measure(const std::string& text, int size, int wrapWidth, int align) {
  if (text.empty()) return {0, size};
  if (!hasFont()) {
    // Placeholder: half-size cells for ASCII, full cells for the rest, one line per '\n'.
    int lines = 1, widest = 0, line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ++lines;
        widest = std::max(widest, line);
        line = 0;
      } else if (c < 0x80) {
        line += size / 2;
      } else if (c >= 0xC0) {
        // Only the first byte of a multi-byte UTF-8 character counts; the bytes 0x80 to 0xBF that
        // follow add nothing. At 16 px, one ASCII letter and one kanji make 8 + 16 = 24.
        line += size;
      }
    }
    return {std::max(widest, line), lines * size};
  }
  // Colour does not change the size, so white will do; the texture made here is cached and serves
  // a later white Get.
  const TextTexture& entry = Get(text, size, SDL_Color{255, 255, 255, 255}, wrapWidth, align);
  return {entry.width, entry.height};
}

// The returned reference holds until EndFrame evicts the entry, as adding to an unordered_map does
// not move its elements.
const TextTexture& TextCache::Get(const std::string& text, int size, SDL_Color color, int wrapWidth, int align) {
  auto [it, added] = entries_.try_emplace(Key(text, size, color, wrapWidth, align));
  TextTexture& entry = it->second;
  entry.lastUsedFrame = frame_;
  // An entry that failed to render is also found here, with a null texture and size 0, and is not
  // tried again while it stays cached.
  if (!added || !hasFont() || text.empty()) return entry;
  // The alignment is a setting of the shared font, not of the call, so it is set before each
  // rendering.
  TTF_SetFontWrappedAlign(Font(size), align);
  SDL_Surface* surface =
      TTF_RenderUTF8_Solid_Wrapped(Font(size), text.c_str(), color, static_cast<Uint32>(std::max(0, wrapWidth)));
  if (!surface) {
    engine::Log::Warning(std::string("Text cannot be drawn: ") + TTF_GetError());
    return entry;
  }
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  entry.generation = NextTextureGeneration();
  entry.width = surface->w;
  entry.height = surface->h;
  SDL_FreeSurface(surface);
  return entry;
}

int TextCache::LineSkip(int size) const { return hasFont() ? std::max(1, TTF_FontLineSkip(Font(size))) : size; }

void TextCache::EndFrame() {
  ++frame_;
  if (entries_.size() <= kKeepEntries) return;
  std::erase_if(entries_, [this](auto& item) {
    // An entry last used in frame 10 can go once frame_ reaches 130.
    if (frame_ - item.second.lastUsedFrame < kEvictAfterFrames) return false;
    // The entry holds a bare pointer, so the texture has to be destroyed before the entry is
    // erased.
    if (item.second.texture) SDL_DestroyTexture(item.second.texture);
    return true;
  });
}

}  // namespace doodle::app
