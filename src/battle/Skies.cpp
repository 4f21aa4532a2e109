/*
 * Paints the battle backdrops pixel by pixel. LookOf turns a sky kind into colours and a disc,
 * Paint lays these down from back to front, and Picture paints the three kinds on its first call
 * and hands out the shared results afterwards. Nothing is random: the stars come from a hash of
 * the pixel position.
 */
#include "battle/Skies.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Palette.h"
#include "engine/Scenery.h"

namespace doodle::battle {

namespace palette = engine::palette;
using engine::Color;

namespace {

// Blends from a at t = 0 to b at t = 1; the result is opaque whatever alpha the inputs have.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

struct Look {
  std::vector<Color> bands;  // top to bottom
  Color disc;
  int discX = 0, discY = 0, discRadius = 0;
  bool stars = false;
  Color farHills, nearHills;
};

Look LookOf(Skies::Sky sky) {
  switch (sky) {
    case Skies::Sky::Sunset:
      return {{palette::Grape, Mix(palette::Grape, palette::Rose, 0.5f), palette::Rose, palette::Orange, palette::Gold},
              Mix(palette::Gold, palette::White, 0.4f),
              160,
              116,
              18,
              false,
              Mix(palette::Grape, palette::Ink, 0.3f),
              Mix(palette::Earth, palette::Ink, 0.35f)};
    case Skies::Sky::Night:
      return {{palette::Ink, Mix(palette::Ink, palette::Night, 0.5f), palette::Night,
               Mix(palette::Night, palette::Sea, 0.35f)},
              palette::Paper,
              160,
              50,
              12,
              true,
              Mix(palette::Night, palette::Ink, 0.5f),
              palette::Ink};
    // Day doubles as the fallback for a value outside the enum.
    case Skies::Sky::Day:
    default:
      return {
          {palette::Sea, Mix(palette::Sea, palette::Sky, 0.5f), palette::Sky, Mix(palette::Sky, palette::White, 0.35f)},
          palette::Gold,
          160,
          52,
          14,
          false,
          Mix(palette::Forest, palette::Sky, 0.35f),
          palette::Forest};
  }
}

// A fixed scatter: the same stars on every run.
bool IsStar(int x, int y) {
  // Multiplying as unsigned lets the product wrap, where a signed overflow would be undefined. If
  // the hash spreads evenly, about one position in 97 becomes a star.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h % 97 == 0;
}

}  // namespace

engine::Picture Skies::Paint(Sky sky) {
  const Look look = LookOf(sky);
  engine::Picture picture(kWidth, kHeight);
  picture.pointFilter = true;
  const int skyRows = kHeight;
  // Five sunset bands give 180 / 5 + 1 = 37 rows each, leaving 32 for the lowest.
  const int bandHeight = skyRows / static_cast<int>(look.bands.size()) + 1;
  for (int top = 0; top < kHeight; ++top) {
    // top counts rows down from the upper edge, while y counts up from the lower one, as the hill
    // heights do.
    const int y = kHeight - 1 - top;
    const Color band =
        look.bands[static_cast<size_t>(std::min<int>(top / bandHeight, static_cast<int>(look.bands.size()) - 1))];
    for (int x = 0; x < kWidth; ++x) {
      Color c = band;
      // Each later test overwrites the colour so far, so this order puts the disc over the stars
      // and the near hills over everything.
      if (look.stars && top < 110 && IsStar(x, top)) c = palette::White;
      const int dx = x - look.discX, dy = top - look.discY;
      if (dx * dx + dy * dy <= look.discRadius * look.discRadius) c = look.disc;
      if (y < engine::HillHeight(x, 46, 14, 23.0f, 0.7f)) c = look.farHills;
      if (y < engine::HillHeight(x, 30, 10, 15.0f, 2.1f)) c = look.nearHills;
      picture.Set(x, y, c.ToRgba8());
    }
  }
  return picture;
}

engine::PicturePtr Skies::Picture(Sky sky) {
  // The entries must follow the enum's order, because the enum value is the index.
  static const std::array<engine::PicturePtr, 3> painted{std::make_shared<engine::Picture>(Paint(Sky::Day)),
                                                         std::make_shared<engine::Picture>(Paint(Sky::Sunset)),
                                                         std::make_shared<engine::Picture>(Paint(Sky::Night))};
  return painted[static_cast<size_t>(sky)];
}

std::string_view Skies::Name(Sky sky) {
  switch (sky) {
    case Sky::Day: return "day";
    case Sky::Sunset: return "sunset";
    case Sky::Night: return "night";
  }
  return "day";
}

}  // namespace doodle::battle
