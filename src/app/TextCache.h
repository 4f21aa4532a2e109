#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace doodle::app {

struct TextTexture {
  SDL_Texture* texture = nullptr;  // null when the font is missing: draw placeholder boxes
  int width = 0, height = 0;
  uint64_t generation = 0;  // see NextTextureGeneration
  uint64_t lastUsedFrame = 0;
};

// DotGothic16 at 16, 32, 48 and 64 px, and at any other pixel size a smaller window asks for;
// rendered lines are cached as textures until unused for a while.
class TextCache {
 public:
  // DOODLE_BRAWL_FONT overrides the font file.
  static std::filesystem::path DefaultFontFile();

  TextCache(SDL_Renderer* renderer, const std::filesystem::path& fontFile);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool hasFont() const { return fonts_[0] != nullptr; }

  // Text already cleaned by RenderableText; wrapWidth 0 breaks only at '\n'. Lines of wrapped text align
  // by TTF_WRAPPED_ALIGN_LEFT / CENTER / RIGHT.
  const TextTexture& Get(const std::string& text, int size, SDL_Color color, int wrapWidth,
                         int align = TTF_WRAPPED_ALIGN_CENTER);
  // Size of the text without drawing it (placeholder metrics without a font).
  SDL_Point Measure(const std::string& text, int size, int wrapWidth, int align = TTF_WRAPPED_ALIGN_CENTER);

  // Distance between wrapped lines at that size.
  int LineSkip(int size) const;

  void EndFrame();
  size_t size() const { return entries_.size(); }

 private:
  TTF_Font* Font(int size) const;

  SDL_Renderer* renderer_;
  std::filesystem::path fontFile_;
  std::array<TTF_Font*, 4> fonts_{};
  // Opened on first use; a window that is resized often still asks only for a few sizes.
  mutable std::unordered_map<int, TTF_Font*> otherSizes_;
  std::unordered_map<std::string, TextTexture> entries_;
  uint64_t frame_ = 0;
};

}  // namespace doodle::app
