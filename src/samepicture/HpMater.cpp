/*
 * Shows a share as a bar by scaling a fill node inside a dark panel and recolouring it when the
 * share runs low.
 */
#include "samepicture/HpMater.h"

#include <algorithm>
#include <cmath>

#include "engine/Palette.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"

namespace doodle::samepicture {

HpMater& HpMater::Create(engine::Node& parent, engine::Rect rect) {
  engine::Node& node = parent.AddChild("HpMater");
  node.SetRect(rect);
  node.AddComponent<engine::ui::Panel>(engine::palette::Ink).raycastTarget = false;
  auto& mater = node.AddComponent<HpMater>();
  engine::Node& fill = node.AddChild("mater");
  fill.SetRect(4, 4, rect.width - 8, rect.height - 8);
  fill.AddComponent<engine::ui::Image>(engine::palette::Grass);
  mater.mater_ = &fill;
  return mater;
}

void HpMater::Set(float amount) {
  // NaN is caught first because clamp would pass it through to the scale.
  amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  mater_->scale = {amount_, 1};
  // The change is strict: 12 of 50 points gives 0.24 and Fire, exactly 0.3 stays Grass.
  if (auto* image = mater_->GetComponent<engine::ui::Image>())
    image->color = amount_ < 0.3f ? engine::palette::Fire : engine::palette::Grass;
}

}  // namespace doodle::samepicture
