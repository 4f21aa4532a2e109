/*
 * Drives two hit reactions from timers. HitFlash counts remaining_ down and shows a white overlay
 * at a strength taken from it; StageShake counts elapsed_ up and overwrites its node's position
 * with a decaying offset. Both take effect when triggered rather than at the next Update. The
 * shaken node has to rest at the origin, since the last step writes a zero offset.
 */
#include "battle/HitEffects.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/Node.h"
#include "engine/ui/Image.h"

namespace doodle::battle {

namespace {

constexpr float kUiPixel = 4;
// Shake steps per second, and the pattern it walks (in amplitudes).
constexpr float kShakeRate = 30;
constexpr std::array<engine::Vec2, 8> kShakePattern{
    {{1, 0}, {-1, -1}, {1, 1}, {-1, 0}, {0, 1}, {1, -1}, {-1, 1}, {0, -1}}};

}  // namespace

engine::PicturePtr HitFlash::Silhouette(const engine::PicturePtr& picture) {
  if (!picture) return nullptr;
  // Works on a copy, so the figure's own picture keeps its colours.
  auto white = std::make_shared<engine::Picture>(*picture);
  for (engine::Rgba8& pixel : white->pixels()) pixel = {255, 255, 255, pixel.a};
  return white;
}

void HitFlash::SetOverlay(engine::ui::Image* overlay) {
  overlay_ = overlay;
  Redraw();
}

void HitFlash::ShowPicture(const engine::PicturePtr& picture) {
  if (overlay_) overlay_->picture = Silhouette(picture);
}

void HitFlash::Flash(bool strong) {
  duration_ = strong ? kStrongSeconds : kSeconds;
  remaining_ = duration_;
  Redraw();
}

float HitFlash::Strength() const {
  if (remaining_ <= 0 || duration_ <= 0) return 0;
  // With 0.3 left, the strength is ceil(2.4) / 4 = 0.75.
  const float left = remaining_ / duration_;
  if (left > 0.5f) return 1;
  // Steps of a quarter, the pixel look's way to fade.
  return std::ceil(left * 2 * 4) / 4;
}

void HitFlash::Update(float dt) {
  if (remaining_ <= 0) return;
  remaining_ -= dt;
  Redraw();
}

void HitFlash::Redraw() {
  if (!overlay_) return;
  const float strength = Strength();
  overlay_->node().SetActive(strength > 0);
  overlay_->node().alpha = strength;
}

void StageShake::Shake(bool strong) {
  const float amplitude = strong ? kStrongAmplitude : kAmplitude;
  // Compares what is left of the running shake: a strong one 0.2 s in still has about 8.9 and wins
  // over a new 8, while at 0.3 s it has 5.3 and gives way.
  if (IsShaking() && amplitude_ * (1 - elapsed_ / duration_) > amplitude) return;
  amplitude_ = amplitude;
  duration_ = strong ? kStrongSeconds : kSeconds;
  elapsed_ = 0;
  node().position = Offset();
}

engine::Vec2 StageShake::Offset() const {
  if (!IsShaking()) return {};
  const float left = 1 - elapsed_ / duration_;
  // Whole UI pixels, so the stage never lands between two.
  const float size = std::round(amplitude_ * left / kUiPixel) * kUiPixel;
  // Walks the pattern 30 steps a second, wrapping after eight.
  const auto step = static_cast<size_t>(elapsed_ * kShakeRate) % kShakePattern.size();
  return kShakePattern[step] * size;
}

void StageShake::Update(float dt) {
  if (!IsShaking()) return;
  elapsed_ += dt;
  node().position = Offset();
}

}  // namespace doodle::battle
