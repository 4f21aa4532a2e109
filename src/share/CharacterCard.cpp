/*
 * Lays out and paints a 480 × 640 character card, then packs it as a PNG that carries the record.
 * Drawing decodes the picture, initialises the record and paints from top to bottom: name,
 * picture, info line, eight statistic rows. Layout code counts rows from the top, and the
 * conversion to the picture's bottom-up rows happens at the moment a pixel is set. Text goes
 * through the caller's CardFont, which is measured first wherever a line is centred or
 * right-aligned.
 */
#include "share/CharacterCard.h"

#include <algorithm>
#include <string>

#include "core/ApplicationUtility.h"
#include "engine/Palette.h"
#include "platform/Png.h"
#include "share/CardChunk.h"
#include "share/SharedCharacter.h"

namespace doodle::share {
namespace {

namespace palette = engine::palette;
using core::Charactor;
using engine::Rgba8;

constexpr int kBorder = 4;  // one UI pixel at the game's scale
constexpr int kPictureBox = 400;
constexpr int kPictureTop = 60;

// Rows counted from the top, the way a layout reads.
class CardCanvas {
 public:
  explicit CardCanvas(engine::Picture& picture) : picture_(picture) {}
  void Fill(int left, int top, int width, int height, Rgba8 colour) {
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) {
        // Flips the row and clips, so a rectangle may reach past the card's edge.
        const int row = picture_.height() - 1 - y;
        if (picture_.Contains(x, row)) picture_.Set(x, row, colour);
      }
  }
  // The border lies inside the given rectangle, so neighbours need no extra room for it.
  void Frame(int left, int top, int width, int height, int thickness, Rgba8 colour) {
    Fill(left, top, width, thickness, colour);
    Fill(left, top + height - thickness, width, thickness, colour);
    Fill(left, top, thickness, height, colour);
    Fill(left + width - thickness, top, thickness, height, colour);
  }
  engine::Picture& picture() { return picture_; }

 private:
  engine::Picture& picture_;
};

Rgba8 Of(engine::Color colour) { return colour.ToRgba8(); }

std::string ElementName(Charactor::Zokusei element, bool japanese) {
  using Z = Charactor::Zokusei;
  switch (element) {
    case Z::Red: return japanese ? "あか" : "Red";
    case Z::Green: return japanese ? "みどり" : "Green";
    case Z::Blue: return japanese ? "あお" : "Blue";
    case Z::White: return japanese ? "しろ" : "White";
    case Z::Black: return japanese ? "くろ" : "Black";
    case Z::Invalid: break;
  }
  return "?";
}

std::string RankLabel(int rank) {
  static constexpr const char* kLabels[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS", "Ultra!", "Perfect!!"};
  // There are eleven labels, for ranks 0 to 10; the test keeps any other rank from reading past
  // them and gives an empty label.
  return rank >= 0 && rank <= 10 ? kLabels[rank] : "";
}

// The largest whole-number scale that fits the box: ×8 for a drawing, ×12 for a 32-pixel sample.
int PictureScale(const engine::Picture& picture) {
  // The division rounds down, so a 50-pixel side gives 8 and a 256-pixel side gives 1. The longer
  // side decides, which keeps the proportions.
  return std::max(1, kPictureBox / std::max(picture.width(), picture.height()));
}

// Cuts a line until it fits, ending it with "…".
std::string Fitted(CardFont& font, std::string text, int size, int width) {
  if (font.Measure(text, size) <= width) return text;
  while (!text.empty()) {
    do text.pop_back();
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
    if (!text.empty()) text.pop_back();
    // The ellipsis is measured together with the text, so what is returned fits as a whole.
    if (font.Measure(text + "…", size) <= width) return text + "…";
  }
  // Reached only when even the ellipsis alone is wider than the room.
  return "…";
}

void DrawName(CardCanvas& canvas, CardFont& font, const std::string& name) {
  // 432 pixels: a margin of 24 on each side.
  const int width = CharacterCard::kWidth - 2 * 24;
  // The name shrinks to the next size before it is cut.
  int size = 32;
  std::string line = name;
  if (font.Measure(line, size) > width) size = 16;
  line = Fitted(font, line, size, width);
  const int x = (CharacterCard::kWidth - font.Measure(line, size)) / 2;
  // Centres the smaller size in the 32-pixel band: size 32 starts at row 12, size 16 at row 20.
  font.Draw(canvas.picture(), x, 12 + (32 - size) / 2, line, size, Of(palette::Ink));
}

void DrawPicture(CardCanvas& canvas, const engine::Picture& picture) {
  const int left = (CharacterCard::kWidth - kPictureBox) / 2;
  // The frame is drawn around the box, not in it: the box starts at column 40 and the frame at 36,
  // so the picture keeps its full 400 pixels.
  canvas.Frame(left - kBorder, kPictureTop - kBorder, kPictureBox + 2 * kBorder, kPictureBox + 2 * kBorder, kBorder,
               Of(palette::Ink));
  // A light chequer, so transparent pixels read as such.
  constexpr int kCheck = 20;
  for (int y = 0; y < kPictureBox; y += kCheck)
    for (int x = 0; x < kPictureBox; x += kCheck)
      canvas.Fill(left + x, kPictureTop + y, kCheck, kCheck,
                  ((x + y) / kCheck) % 2 ? Of(palette::White) : Rgba8{236, 236, 242, 255});
  const int scale = PictureScale(picture);
  // Leftover room is split evenly: a 32-pixel picture at ×12 covers 384 pixels and starts 8 in
  // from the edge.
  const int offsetX = left + (kPictureBox - picture.width() * scale) / 2;
  const int offsetY = kPictureTop + (kPictureBox - picture.height() * scale) / 2;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const Rgba8 p = picture.At(x, y);
      // A fully transparent pixel leaves the chequer as it is.
      if (p.a == 0) continue;
      // Over the chequer: card pixels are opaque so any viewer shows the same card.
      const int top = offsetY + (picture.height() - 1 - y) * scale;
      // Each source pixel becomes a block of scale × scale card pixels. Unlike Fill, this loop
      // makes no Contains test, so it counts on the scaled picture staying within the card.
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
          const int cx = offsetX + x * scale + dx, cy = top + dy;
          const int row = canvas.picture().height() - 1 - cy;
          const Rgba8 under = canvas.picture().At(cx, row);
          auto mix = [&](uint8_t a, uint8_t b) {
            // Adding 127 rounds to the nearest value instead of down. With alpha 128, 200 over 100
            // gives 38427 / 255 = 150. The products are computed as int, so they do not overflow a
            // byte.
            return static_cast<uint8_t>((a * p.a + b * (255 - p.a) + 127) / 255);
          };
          canvas.picture().Set(cx, row, {mix(p.r, under.r), mix(p.g, under.g), mix(p.b, under.b), 255});
        }
    }
}

// maximum is the value at which the bar is full; it does not limit the number printed.
struct StatRow {
  const char* japanese;
  const char* english;
  int32_t value;
  float maximum;
};

}  // namespace

Result<engine::Picture> CharacterCard::Draw(Charactor& c, core::LANGUAGE language, CardFont& font,
                                            const CardShown& shown) {
  // Decoded before Init and before any painting, so a record with a bad picture fails early.
  auto picture = core::ApplicationUtility::GetTexture2DFromBase64(
      c.base64image, {SharedCharacter::kMaxSide, SharedCharacter::kMaxSide});
  if (!picture) return Error{"the character's picture does not decode: " + picture.message()};
  if (Status s = c.Init(); !s) return s.error();
  const bool japanese = language == core::LANGUAGE::JAPANESE;

  engine::Picture card(kWidth, kHeight, Of(palette::Paper));
  CardCanvas canvas(card);
  // A shade strip on rows 632 to 635, directly above the bottom border.
  canvas.Fill(kBorder, kHeight - 2 * kBorder, kWidth - 2 * kBorder, kBorder, Of(palette::PaperShade));
  canvas.Frame(0, 0, kWidth, kHeight, kBorder, Of(palette::Ink));

  DrawName(canvas, font, c.name);
  DrawPicture(canvas, **picture);

  // Element badge, rank and cost on one line.
  constexpr int kInfoTop = 470;
  const int left = (kWidth - kPictureBox) / 2;
  canvas.Fill(left, kInfoTop, 16, 16, Of(palette::Ink));
  // Inset by 2 on each side, so the ink square beneath shows as an outline.
  canvas.Fill(left + 2, kInfoTop + 2, 12, 12, Of(c.GetZokuseiColor()));
  font.Draw(card, left + 24, kInfoTop, ElementName(c.MyZokusei(), japanese), 16, Of(palette::Ink));
  int rank = 0;
  // Only the rank is wanted here; the returned comment is dropped.
  c.GetCommentAndRank(rank, language);
  const std::string rankText = (japanese ? "ランク " : "Rank ") + (shown.rank ? RankLabel(rank) : std::string("?"));
  font.Draw(card, (kWidth - font.Measure(rankText, 16)) / 2, kInfoTop, rankText, 16, Of(palette::Ink));
  // The cost hangs on the same flag as the rank, because showing it would tell a hidden rank.
  const std::string costText =
      (japanese ? "コスト " : "Cost ") + (shown.rank ? std::to_string(c.GetCost()) : std::string("?"));
  font.Draw(card, left + kPictureBox - font.Measure(costText, 16), kInfoTop, costText, 16, Of(palette::Ink));

  // Row i, barColours[i] and shown.statistics[i] belong together. Moving a row in one alone would
  // reveal or hide the wrong value.
  const StatRow rows[8] = {
      {"たいりょく", "HP", c.maxHitPoint, 999},
      {"こうげき", "Attack", c.attackPoint, 100},
      {"ひっさつ", "Special", c.hissatsuAttackPoint, 300},
      {"ぼうぎょ", "Defence", c.diffencePoint, 100},
      {"すばやさ", "Speed", c.maxSpeedPoint, 100},
      {"ひっさつ%", "Sp. rate", c.hissatsuHatsudoRate, 30},
      {"めいちゅう", "Hit rate", c.hitRate, 99},
      {"かいひ", "Dodge", c.dodgeRate, 50},
  };
  const engine::Color barColours[8] = {palette::Fire, palette::Orange, palette::Sea,   palette::Earth,
                                       palette::Sky,  palette::Grape,  palette::Grass, palette::Rose};
  // Eight rows of 16 px between the info line and the bottom edge.
  constexpr int kRowsTop = 492;
  constexpr int kRowHeight = 16;
  constexpr int kBarLeft = 136;
  // The bar ends at column 368; values are right-aligned to 440, so they have 72 pixels.
  constexpr int kBarWidth = 232;
  for (int i = 0; i < 8; ++i) {
    const int top = kRowsTop + i * kRowHeight;
    font.Draw(card, left, top, japanese ? rows[i].japanese : rows[i].english, 16, Of(palette::Ink));
    canvas.Fill(kBarLeft, top + 2, kBarWidth, 12, Of(palette::Ink));
    canvas.Fill(kBarLeft + 2, top + 4, kBarWidth - 4, 8, Of(palette::PaperShade));
    // A hidden value keeps the "?" and an empty bar, as the bar's length would give it away.
    std::string value = "?";
    if (shown.statistics[static_cast<size_t>(i)]) {
      // The clamp keeps the bar inside its trough: a negative value draws nothing, one above the
      // maximum a full bar. An attack of 75 fills 0.75 × 228 = 171 pixels.
      const float ratio = std::clamp(static_cast<float>(rows[i].value) / rows[i].maximum, 0.0f, 1.0f);
      canvas.Fill(kBarLeft + 2, top + 4, static_cast<int>(ratio * (kBarWidth - 4)), 8, Of(barColours[i]));
      // The number is printed unclamped, even when the bar is already full.
      value = std::to_string(rows[i].value);
    }
    font.Draw(card, left + kPictureBox - font.Measure(value, 16), top, value, 16, Of(palette::Ink));
  }
  return card;
}

Result<std::vector<uint8_t>> CharacterCard::Png(Charactor& c, core::LANGUAGE language, CardFont& font,
                                                const CardShown& shown) {
  auto card = Draw(c, language, font, shown);
  if (!card) return card.error();
  // The record is attached after Draw has run Init on it, so the chunk holds the character in that
  // state.
  return CardChunk::Attach(platform::EncodePng(*card), c);
}

}  // namespace doodle::share
