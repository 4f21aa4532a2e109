#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::roster {

// A page slider with its "value/max" label. Children: "<name>/Slider", "<name>/Text".
class PageNumber : public engine::Behaviour {
 public:
  static PageNumber& Create(engine::Node& parent, std::string name, engine::Rect rect);

  void Start() override { Refresh(); }
  void Refresh();

  engine::NodeRef PagerSlider, PageNumberText;
};

}  // namespace doodle::roster
