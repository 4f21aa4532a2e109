/*
 * Paints the battlefield's pictures pixel by pixel and supplies its colours. The castle is painted
 * afresh on each call because its flag depends on the side, whereas the disk and the ground tile
 * are painted on first use and then shared, so every caller gets the same picture.
 */
#include "strategy/scene/StrategyArt.h"

#include <cmath>
#include <memory>

#include "engine/Palette.h"

namespace doodle::strategy {

namespace {

namespace palette = engine::palette;

engine::Rgba8 Px(engine::Color c) { return c.ToRgba8(); }

}  // namespace

engine::Color StrategyArt::SideColor(Side side) { return side == Side::Left ? palette::Fire : palette::Sea; }

// Whole turns are dropped first, so 1.25 and -0.75 both mean 0.25. Times 6 that is 1.5: sector 1,
// f 0.5, which gives {0.5, 1, 0}, halfway from yellow to green.
engine::Color StrategyArt::HueColor(float hue) {
  float h = hue - std::floor(hue);
  h *= 6;
  // The remainder matters for a tiny negative hue: adding 1 can round to exactly 1, h becomes 6,
  // and the sector must wrap to 0 (red).
  const int sector = static_cast<int>(h) % 6;
  const float f = h - std::floor(h);
  switch (sector) {
    case 0: return {1, f, 0, 1};
    case 1: return {1 - f, 1, 0, 1};
    case 2: return {0, 1, f, 1};
    case 3: return {0, 1 - f, 1, 1};
    case 4: return {f, 0, 1, 1};
    default: return {1, 0, 1 - f, 1};
  }
}

// Later shapes paint over earlier ones, so the wall has to come first and the gate and window
// after it.
engine::PicturePtr StrategyArt::Castle(Side side) {
  constexpr int w = 31, h = 62;
  auto picture = std::make_shared<engine::Picture>(w, h, engine::Rgba8{0, 0, 0, 0});
  const engine::Rgba8 ink = Px(palette::Ink);
  const engine::Rgba8 stone = Px(palette::Stone);
  const engine::Rgba8 light = Px(palette::Paper);
  const engine::Rgba8 shade = Px(palette::PaperShade);
  const engine::Rgba8 flag = Px(SideColor(side));
  const engine::Rgba8 wood = Px(palette::Earth);
  // Pictures have (0, 0) at the lower left.
  auto set = [&](int x, int y, engine::Rgba8 c) {
    if (x >= 0 && x < w && y >= 0 && y < h) picture->Set(x, y, c);
  };
  // The wall fills rows 0 to 43, the battlements 44 to 48, and the pole the rest up to 61.
  const int wallTop = 44;
  for (int y = 0; y < wallTop; ++y)
    for (int x = 1; x < w - 1; ++x) {
      // Bricks: rows of 4, staggered every other row.
      const int row = y / 4;
      // The top row of each brick course is mortar. Upright joints come every 6 pixels: at x = 6,
      // 12, 18 in even courses and at 3, 9, 15 in odd ones.
      const bool mortar = y % 4 == 3 || (x + (row % 2) * 3) % 6 == 0;
      set(x, y, mortar ? shade : (x < 4 ? stone : light));
    }
  // Battlements.
  for (int x = 1; x < w - 1; ++x)
    for (int y = wallTop; y < wallTop + 5; ++y)
      if ((x / 4) % 2 == 0) set(x, y, y == wallTop + 4 ? shade : light);
  // Outline.
  for (int y = 0; y < wallTop; ++y) set(0, y, ink), set(w - 1, y, ink);
  for (int x = 0; x < w; ++x) set(x, 0, ink);
  // Gate with its arch, and a window.
  for (int y = 1; y < 14; ++y)
    for (int x = 10; x < 21; ++x) {
      const float dx = static_cast<float>(x) - 15;
      // Below row 9 the gate is a full 11 pixels wide; above, an ellipse narrows it. In row 13 the
      // height term is 16 × 1.6 = 25.6, so dx may be at most 2 and five pixels remain.
      if (y < 9 || dx * dx + static_cast<float>((y - 9) * (y - 9)) * 1.6f < 30) set(x, y, (x == 15) ? ink : wood);
    }
  for (int y = 26; y < 33; ++y)
    for (int x = 13; x < 18; ++x) set(x, y, ink);
  // Flag pole and flag.
  const int poleX = 15;
  for (int y = wallTop + 5; y < h; ++y) set(poleX, y, ink);
  // Each flag flies towards the middle of the field: right from the left castle, left from the
  // right one.
  const int dir = side == Side::Left ? 1 : -1;
  // The integer division steps the free edge: 7 pixels long in the lowest three rows, 8 in the
  // next three, 9 in the top two.
  for (int y = h - 9; y < h - 1; ++y)
    for (int i = 1; i < 10 - (h - 1 - y) / 3; ++i) set(poleX + dir * i, y, flag);
  return picture;
}

engine::PicturePtr StrategyArt::Disk() {
  static const engine::PicturePtr disk = [] {
    constexpr int size = 12;
    auto picture = std::make_shared<engine::Picture>(size, size, engine::Rgba8{0, 0, 0, 0});
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The centre lies between pixels 5 and 6, which keeps a 12-pixel disk symmetric. The
        // half-transparent ring from 4.5 to 6 softens the edge, and the corners stay clear.
        const float dx = static_cast<float>(x) - 5.5f, dy = static_cast<float>(y) - 5.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r < 4.5f)
          picture->Set(x, y, {255, 255, 255, 255});
        else if (r < 6)
          picture->Set(x, y, {255, 255, 255, 120});
      }
    return picture;
  }();
  return disk;
}

engine::PicturePtr StrategyArt::GroundTile() {
  static const engine::PicturePtr tile = [] {
    auto picture = std::make_shared<engine::Picture>(16, 8, Px(palette::Earth));
    for (int x = 0; x < 16; ++x) {
      picture->Set(x, 7, Px(palette::Grass));
      // Row 7 is the top. Dark blades at x = 0, 5, 10 and 15 break up the row beneath it.
      picture->Set(x, 6, Px(x % 5 == 0 ? palette::Forest : palette::Grass));
      if (x % 7 == 3) picture->Set(x, 2, Px(palette::Ink));
    }
    return picture;
  }();
  return tile;
}

}  // namespace doodle::strategy
