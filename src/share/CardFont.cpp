/*
 * Turns lines of UTF-8 text into pixels with FreeType. Measuring and drawing go through the same
 * walk over the code points, so a measured width matches what is drawn. If FreeType or the font
 * cannot be opened, face_ stays null and the walk hands out box cells instead. The pixel size last
 * set on the face is kept between calls.
 */
#include "share/CardFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace doodle::share {
namespace {

// Next code point of valid UTF-8, advancing `at`; a broken byte reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // The caller must make sure that at is inside the text.
  const auto b0 = static_cast<unsigned char>(text[at++]);
  if (b0 < 0x80) return b0;
  // The lead byte tells how many bytes follow; a stray continuation byte gives -1. A sequence cut
  // off by the end of the text uses up only its lead byte.
  const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + static_cast<size_t>(extra) > text.size()) return U'\uFFFD';
  // The mask keeps the lead byte's payload bits. E3 81 82 gives 3, then 0xC1, then 0x3042, which
  // is "あ".
  char32_t cp = b0 & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return cp;
}

void PlotTop(engine::Picture& target, int x, int top, engine::Rgba8 colour) {
  // Picture rows count from the bottom, so in a 640-row picture top 0 is row 639. Points outside
  // are dropped.
  const int y = target.height() - 1 - top;
  if (target.Contains(x, y)) target.Set(x, y, colour);
}

}  // namespace

std::filesystem::path CardFont::DefaultFontFile() {
  // A variable that is set but empty counts as unset.
  if (const char* custom = std::getenv("DOODLE_BRAWL_FONT"); custom && *custom) return custom;
  return "/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf";
}

CardFont::CardFont(const std::filesystem::path& file) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    engine::Log::Error("Card text is drawn as boxes: FreeType does not start");
    return;
  }
  // Stored before the font is opened, so the destructor releases the library even when the font
  // fails.
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    engine::Log::Error("Card text is drawn as boxes: font " + file.string() +
                       " cannot be opened; install fonts-dotgothic16 or set DOODLE_BRAWL_FONT.");
    return;
  }
  face_ = face;
}

CardFont::~CardFont() {
  // The face goes first: closing the library frees its faces too, and the handle would then be
  // dangling.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

struct CardFont::Glyph {
  const FT_Bitmap* bitmap = nullptr;  // null: draw a box
  int left = 0, top = 0;              // bitmap offset from the pen, top measured from the line's top
};

template <class Each>
int CardFont::Walk(std::string_view text, int size, Each each) {
  FT_Face face = static_cast<FT_Face>(face_);
  if (face && faceSize_ != size) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    faceSize_ = size;
  }
  // FreeType metrics are in 64ths of a pixel, hence the shift: 1664 becomes 26.
  const int ascender = face ? static_cast<int>(face->size->metrics.ascender >> 6) : size;
  int x = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if (cp < 0x20 || cp == 0x7F) continue;  // names may carry control characters; they take no room
    if (!face) {
      // Without a font, ASCII takes half a cell and everything else a full one. The box has no
      // bitmap offset, so left carries its width.
      const int width = cp < 0x80 ? size / 2 : size;
      each(x, Glyph{nullptr, width, 0});
      x += width;
      continue;
    }
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    // bitmap_top is measured up from the baseline; subtracting it from the ascender gives the
    // distance down from the line's top. The bitmap belongs to the face's slot and is overwritten
    // by the next load, so each must use it at once.
    each(x, Glyph{&slot->bitmap, slot->bitmap_left, ascender - slot->bitmap_top});
    x += static_cast<int>(slot->advance.x >> 6);
  }
  return x;
}

int CardFont::Measure(std::string_view text, int size) {
  return Walk(text, size, [](int, const Glyph&) {});
}

void CardFont::Draw(engine::Picture& target, int left, int top, std::string_view text, int size, engine::Rgba8 colour) {
  Walk(text, size, [&](int x, const Glyph& glyph) {
    if (!glyph.bitmap) {
      // A hollow box the width of the cell (glyph.left carries it here).
      const int w = glyph.left - 2, h = size - 2;
      // For an ASCII box at size 16 the cell is 8 wide, so w is 6 and h is 14, leaving one free
      // pixel on every side.
      for (int i = 0; i < w; ++i) {
        PlotTop(target, left + x + 1 + i, top + 1, colour);
        PlotTop(target, left + x + 1 + i, top + h, colour);
      }
      for (int j = 0; j < h; ++j) {
        PlotTop(target, left + x + 1, top + 1 + j, colour);
        PlotTop(target, left + x + w, top + 1 + j, colour);
      }
      return;
    }
    const FT_Bitmap& bitmap = *glyph.bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // Rows lie pitch bytes apart, which can be more than the pixels need.
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        // One-bit rows store the leftmost pixel in the highest bit: column 10 is bit 5 of byte 1.
        // Other bitmaps are read as one byte per pixel and cut at half strength.
        const bool on =
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[col / 8] >> (7 - col % 8)) & 1 : line[col] >= 128;
        if (on)
          PlotTop(target, left + x + glyph.left + static_cast<int>(col), top + glyph.top + static_cast<int>(row),
                  colour);
      }
    }
  });
}

}  // namespace doodle::share
