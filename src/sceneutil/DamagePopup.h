#pragma once

#include <cstdint>

#include "core/Const.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Palette.h"
#include "engine/Sprite.h"
#include "engine/ui/TextValue.h"

namespace doodle::sceneutil {

// A damage number in outlined pixel digits that pops up over the struck figure, falls and fades,
// then removes itself; or a word ("Miss") that pops and rises. Both stay inside their area.
class DamagePopup : public engine::Behaviour {
 public:
  static constexpr float kPopSeconds = 0.15f;
  static constexpr float kLifeSeconds = 1.2f;
  // Canvas pixels per font pixel: three UI pixels, four for a special move.
  static constexpr int kPixelScale = 12;
  static constexpr int kBigPixelScale = 16;
  static constexpr float kWordHeight = 64;
  static constexpr engine::Rect kSafeArea{32, 32, engine::kCanvasWidth - 64, engine::kCanvasHeight - 64};

  struct Look {
    core::Const::DamageType type = core::Const::DamageType::Invalid;
    int pixelScale = kPixelScale;
    // In the parent's coordinates.
    engine::Rect keepInside = kSafeArea;
  };

  // A new number under `parent`, centred on `at` (parent coordinates).
  static DamagePopup& Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, core::Const::DamageType type);
  static DamagePopup& Spawn(engine::Node& parent, engine::Vec2 at, int32_t damage, const Look& look);
  static DamagePopup& SpawnWord(engine::Node& parent, engine::Vec2 at, engine::ui::TextValue word, engine::Color color,
                                engine::Rect keepInside = kSafeArea);
  static engine::Color ColorOf(core::Const::DamageType type);
  // The number in 5 × 7 digits with a one-pixel ink outline, one picture pixel per font pixel.
  static engine::PicturePtr DigitsPicture(int32_t value, engine::Color fill);

  // Centres the popup on `at`, inside its area.
  void MoveTo(engine::Vec2 at);
  float Age() const { return age_; }
  void Update(float dt) override;

 private:
  void KeepInside();

  engine::Rect keepInside_ = kSafeArea;
  float age_ = 0;
  float speed_ = -420;
  float gravity_ = 1400;
  float life_ = kLifeSeconds;
};

}  // namespace doodle::sceneutil
