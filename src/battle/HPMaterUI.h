#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/Sprite.h"

namespace doodle::engine::ui {
class Image;
class Text;
}  // namespace doodle::engine::ui

namespace doodle::battle {

// Where a meter sits and how big its parts are. The bar runs from MaterMinWidth (empty) to
// MaterMaxWidth (full).
struct HPMaterDef {
  std::string name = "HPMater";
  engine::Rect rect{0, 0, 560, 96};
  // 0 leaves the meter without a picture.
  float charaImageSize = 96;
  // 0: as wide as the meter leaves room for.
  float materMaxWidth = 0;
  float materMinWidth = 0;
  float barHeight = 24;
  int nameFontSize = 32;
  // A long name takes a second line instead of running out of the meter (for meters whose name is
  // already at the smallest size).
  bool wrapName = false;
  int percentFontSize = 32;
  // Mirrored: picture on the right, the bar shrinking towards the right edge.
  bool mirrored = false;
};

// The hit-point meter: a bar and a percentage that glide towards each new target ratio.
class HPMaterUI : public engine::Behaviour {
 public:
  static constexpr float kSpeedFactor = 0.2f;
  static constexpr float kLowRate = 0.1f;
  static constexpr float kLowSpeed = 0.04f;
  // The look of a knocked-out meter's texts and picture.
  static constexpr float kKnockedOutAlpha = 0.1f;

  // Builds the meter's nodes under `parent`; the meter starts hidden until Init.
  static HPMaterUI& Create(engine::Node& parent, const HPMaterDef& def);

  void Init();
  void Init(const std::string& name, const engine::Sprite& charaSprite);
  void SetNextRate(float nextRate);
  void Select();
  void DeSelect();

  float Rate() const { return rate_; }
  float NextRate() const { return nextRate_; }
  bool IsSelected() const;
  // The text and colours shown now.
  const std::string& PercentText() const { return percent_; }
  engine::Color BarColor() const;
  float BarWidth() const;

  // The colour gradients, sampled in palette steps.
  static engine::Color HPColor(float rate);
  static engine::Color TextColor(float rate);
  // ⌈rate × 100⌉ followed by "%".
  static std::string PercentOf(float rate);
  // How fast the shown ratio moves, per second, from `rate` towards `nextRate`.
  static float Speed(float rate, float nextRate);

  void Awake() override;
  void Update(float dt) override;

 private:
  void Redraw();

  HPMaterDef def_;
  engine::ui::Image* mater_ = nullptr;
  engine::ui::Text* percentText_ = nullptr;
  engine::ui::Text* nameText_ = nullptr;
  engine::ui::Image* charaImage_ = nullptr;
  engine::Node* selected_ = nullptr;
  float rate_ = 0;
  float nextRate_ = 0;
  std::string percent_ = "0%";
};

}  // namespace doodle::battle
