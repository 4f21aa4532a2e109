/*
 * Pairs a whole-number slider with a label that repeats its position as "value/max". The slider
 * holds the state and Refresh copies it into the label, at Start and whenever the slider reports a
 * change.
 */
#include "roster/PageNumber.h"

#include <cmath>
#include <string>

#include "engine/ui/Slider.h"
#include "sceneutil/Layout.h"

namespace doodle::roster {

using namespace sceneutil::layout;

PageNumber& PageNumber::Create(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& pageNumber = node.AddComponent<PageNumber>();
  engine::Node& sliderNode = node.AddChild(name + "/Slider");
  sliderNode.SetRect(0, 0, rect.width - 160, rect.height);
  auto& slider = sliderNode.AddComponent<engine::ui::Slider>();
  slider.wholeNumbers = true;
  slider.minValue = 1;
  slider.maxValue = 1;
  slider.SetValueWithoutNotify(1);
  pageNumber.PagerSlider = sliderNode.Ref();
  pageNumber.PageNumberText =
      AddText(node, name + "/Text", {rect.width - 160, 0, 160, rect.height}, "1/1", 32).node().Ref();
  // Writing maxValue directly notifies nobody, so code that changes only the range has to call
  // Refresh itself.
  slider.onValueChanged.push_back([&pageNumber](float) { pageNumber.Refresh(); });
  return pageNumber;
}

void PageNumber::Refresh() {
  auto* slider = Component<engine::ui::Slider>(PagerSlider);
  if (!slider) return;
  // Rounding to an integer first prints 3 as "3"; std::to_string on the float would give
  // "3.000000".
  auto whole = [](float v) { return std::to_string(static_cast<long long>(std::lround(v))); };
  SetText(PageNumberText, whole(slider->value()) + "/" + whole(slider->maxValue));
}

}  // namespace doodle::roster
