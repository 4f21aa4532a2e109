/*
 * Creates short-lived popups, either a number drawn into a picture pixel by pixel or a word made
 * of stacked text nodes. The spawn functions set size, position, area and motion, and from then on
 * Update drives the popup until it destroys its own node. Every change of position is followed by
 * KeepInside, which relies on the node's size and centred pivot being set. References returned by
 * the spawn functions are good only until the popup's life runs out.
 */
#include "sceneutil/DamagePopup.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace doodle::sceneutil {

namespace palette = engine::palette;
using DamageType = core::Const::DamageType;

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr float kWordLife = 1.0f;
constexpr int kWordFontSize = 48;

using Glyph = std::array<std::string_view, kGlyphHeight>;

// Digits 0–9, then the minus sign; '#' is a pixel, top row first.
constexpr std::array<Glyph, 11> kGlyphs{{
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
    {".....", ".....", ".....", "#####", ".....", ".....", "....."},
}};

// Accepts only '0' to '9' and '-', which is all std::to_string yields for an integer; another
// character would index outside the table.
const Glyph& GlyphOf(char c) { return c == '-' ? kGlyphs[10] : kGlyphs[static_cast<size_t>(c - '0')]; }

}  // namespace

engine::Color DamagePopup::ColorOf(DamageType type) {
  switch (type) {
    case DamageType::Batsugun: return palette::Fire;
    case DamageType::Imaichi: return palette::Sky;
    // Every other type, Invalid included, is shown in white.
    default: return palette::White;
  }
}

engine::PicturePtr DamagePopup::DigitsPicture(int32_t value, engine::Color fill) {
  const std::string text = std::to_string(value);
  const int count = static_cast<int>(text.size());
  // One pixel of outline around, one of space between the digits.
  const int width = count * (kGlyphWidth + 1) + 1;
  // "120" gives 3 * 6 + 1 = 19 by 7 + 2 = 9 pixels.
  const int height = kGlyphHeight + 2;
  auto picture = std::make_shared<engine::Picture>(width, height);
  // The digits are marked here first, since a pixel's outline depends on neighbours to its right
  // and below that a single pass would not have reached yet.
  std::vector<bool> ink(static_cast<size_t>(width * height), false);
  const auto index = [width](int x, int top) { return static_cast<size_t>(top * width + x); };
  for (int i = 0; i < count; ++i) {
    const Glyph& glyph = GlyphOf(text[static_cast<size_t>(i)]);
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (glyph[static_cast<size_t>(row)][static_cast<size_t>(col)] == '#')
          ink[index(1 + i * (kGlyphWidth + 1) + col, 1 + row)] = true;
  }
  const engine::Rgba8 body = fill.ToRgba8();
  const engine::Rgba8 outline = palette::Ink.ToRgba8();
  for (int top = 0; top < height; ++top)
    for (int x = 0; x < width; ++x) {
      // Rows are stored from the bottom up.
      const int y = height - 1 - top;
      if (ink[index(x, top)]) {
        picture->Set(x, y, body);
        continue;
      }
      // An empty pixel becomes outline if one of its eight neighbours is ink, diagonals included.
      // Pixels that touch no ink are not set.
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy)
        for (int dx = -1; dx <= 1 && !touches; ++dx) {
          const int nx = x + dx, ny = top + dy;
          // The range tests come before the lookup: x = -1 would otherwise read the end of the row
          // above.
          touches = nx >= 0 && ny >= 0 && nx < width && ny < height && ink[index(nx, ny)];
        }
      if (touches) picture->Set(x, y, outline);
    }
  return picture;
}

DamagePopup& DamagePopup::Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, DamageType type) {
  Look look;
  look.type = type;
  return Spawn(parent, at, damage, look);
}

DamagePopup& DamagePopup::Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, const Look& look) {
  engine::PicturePtr digits = DigitsPicture(damage, ColorOf(look.type));
  // A scale below 1 is raised to 1. At the default 12, the 19 by 9 picture of "120" becomes 228 by
  // 108.
  const float scale = static_cast<float>(std::max(1, look.pixelScale));
  engine::Node& node = parent.AddChild("DamagePopup");
  node.size = {static_cast<float>(digits->width()) * scale, static_cast<float>(digits->height()) * scale};
  node.pivot = {0.5f, 0.5f};
  node.position = at;
  // Starts at nothing, so the full size does not show before the first Update begins the pop.
  node.scale = {0, 0};
  node.AddComponent<engine::ui::Image>(std::move(digits));
  DamagePopup& popup = node.AddComponent<DamagePopup>();
  popup.keepInside_ = look.keepInside;
  popup.KeepInside();
  return popup;
}

DamagePopup& DamagePopup::SpawnWord(engine::Node& parent, engine::Vec2 at, engine::ui::TextValue word,
                                    engine::Color color, engine::Rect keepInside) {
  engine::Node& node = parent.AddChild("WordPopup");
  node.size = {320, kWordHeight};
  node.pivot = {0.5f, 0.5f};
  node.position = at;
  node.scale = {0, 0};
  // An ink outline one UI pixel wide: the word drawn in ink around itself, then in colour.
  constexpr float kStep = 4;
  // Eight ink copies, each shifted by one step; the centre is left to the coloured face, added
  // after them so that it lies on top.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      engine::Node& outline = node.AddChild("Outline");
      outline.SetRect(static_cast<float>(dx) * kStep, static_cast<float>(dy) * kStep, node.size.x, node.size.y);
      auto& text = outline.AddComponent<engine::ui::Text>(word, kWordFontSize);
      text.color = palette::Ink;
      text.wrap = false;
    }
  engine::Node& face = node.AddChild("Word");
  face.SetRect(0, 0, node.size.x, node.size.y);
  auto& text = face.AddComponent<engine::ui::Text>(std::move(word), kWordFontSize);
  text.color = color;
  text.wrap = false;
  DamagePopup& popup = node.AddComponent<DamagePopup>();
  popup.keepInside_ = keepInside;
  // Negative speed moves up. With no gravity the word climbs steadily by 60 a second, about 51 in
  // the 0.85 seconds after the pop.
  popup.speed_ = -60;
  popup.gravity_ = 0;
  popup.life_ = kWordLife;
  popup.KeepInside();
  return popup;
}

// Age and speed are left alone, so a moved popup carries on with its motion and fade from the new
// place.
void DamagePopup::MoveTo(engine::Vec2 at) {
  node().position = at;
  KeepInside();
}

void DamagePopup::KeepInside() {
  engine::Node& n = node();
  const auto clampAxis = [](float centre, float half, float low, float high) {
    // An area too small for the popup centres it; std::clamp must not be given a low bound above
    // its high one.
    if (high - low < 2 * half) return (low + high) / 2;
    // A 228-wide number centred on x = 50 in an area starting at 32 moves to 32 + 114 = 146.
    return std::clamp(centre, low + half, high - half);
  };
  n.position.x = clampAxis(n.position.x, n.size.x / 2, keepInside_.x, keepInside_.Right());
  n.position.y = clampAxis(n.position.y, n.size.y / 2, keepInside_.y, keepInside_.Bottom());
}

void DamagePopup::Update(float dt) {
  age_ += dt;
  engine::Node& n = node();
  if (age_ < kPopSeconds) {
    // Pops: grows past its size, then settles.
    const float t = age_ / kPopSeconds;
    // Reaches 1.3 at t = 0.7, about 0.105 seconds in, then shrinks evenly: 1.15 at t = 0.85 and 1
    // at t = 1, where the other branch takes over without a jump.
    const float s = t < 0.7f ? t / 0.7f * 1.3f : 1.3f - (t - 0.7f) / 0.3f * 0.3f;
    n.scale = {s, s};
  } else {
    n.scale = {1, 1};
    // With the default values a number rises for 0.3 seconds, roughly 63 up, and is back at its
    // starting height after about 0.6, unless the area stops it.
    speed_ += gravity_ * dt;
    n.position.y += speed_ * dt;
    KeepInside();
  }
  // Fades over the last 0.3 seconds: a number with a life of 1.2 is opaque until 0.9 and half
  // clear at 1.05.
  n.alpha = std::clamp((life_ - age_) / 0.3f, 0.0f, 1.0f);
  if (age_ >= life_) n.Destroy();
}

}  // namespace doodle::sceneutil
