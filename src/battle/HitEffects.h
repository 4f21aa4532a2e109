#pragma once

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Sprite.h"

namespace doodle::engine::ui {
class Image;
}

namespace doodle::battle {

// The struck figure turns white for a moment: a silhouette of its picture laid over it, solid
// for the first half of the flash and fading in steps over the second.
class HitFlash : public engine::Behaviour {
 public:
  static constexpr float kSeconds = 0.12f;
  static constexpr float kStrongSeconds = 0.24f;

  // The white shape of `picture`: every pixel that shows, in white, at its own opacity.
  static engine::PicturePtr Silhouette(const engine::PicturePtr& picture);

  // `overlay` is drawn over the figure and stays hidden between flashes.
  void SetOverlay(engine::ui::Image* overlay);
  void ShowPicture(const engine::PicturePtr& picture);
  void Flash(bool strong);
  bool IsFlashing() const { return remaining_ > 0; }
  float Strength() const;

  void Update(float dt) override;

 private:
  void Redraw();

  engine::ui::Image* overlay_ = nullptr;
  float duration_ = 0;
  float remaining_ = 0;
};

// Shakes the stage under the node it sits on: a fixed pattern in whole UI pixels that dies away,
// so the same hit shakes the same way in every run.
class StageShake : public engine::Behaviour {
 public:
  static constexpr float kAmplitude = 8;
  static constexpr float kStrongAmplitude = 16;
  static constexpr float kSeconds = 0.25f;
  static constexpr float kStrongSeconds = 0.45f;

  // A weaker shake does not cut a stronger one short.
  void Shake(bool strong);
  bool IsShaking() const { return elapsed_ < duration_; }
  float Amplitude() const { return amplitude_; }
  engine::Vec2 Offset() const;

  void Update(float dt) override;

 private:
  float amplitude_ = 0;
  float duration_ = 0;
  float elapsed_ = 0;
};

}  // namespace doodle::battle
