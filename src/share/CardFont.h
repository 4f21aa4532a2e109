#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/Picture.h"

namespace doodle::share {

// The game's pixel font, rasterised without a window so cards are drawn headless. Glyphs are
// rendered one bit per pixel, so text stays as crisp as on screen. Without the font file every
// character is a hollow box, as the game draws it then.
class CardFont {
 public:
  // DOODLE_BRAWL_FONT, else DotGothic16 where the Debian package puts it.
  static std::filesystem::path DefaultFontFile();
  explicit CardFont(const std::filesystem::path& file = DefaultFontFile());
  ~CardFont();
  CardFont(const CardFont&) = delete;
  CardFont& operator=(const CardFont&) = delete;

  bool HasFont() const { return face_ != nullptr; }
  // Width in pixels of one line at `size` px.
  int Measure(std::string_view text, int size);
  // Draws one line with its top at `top` (rows counted from the top of the picture).
  void Draw(engine::Picture& target, int left, int top, std::string_view text, int size, engine::Rgba8 colour);

 private:
  struct Glyph;
  // Calls `each(x, glyph)` for every drawable code point; returns the line's width.
  template <class Each>
  int Walk(std::string_view text, int size, Each each);

  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int faceSize_ = 0;
};

}  // namespace doodle::share
