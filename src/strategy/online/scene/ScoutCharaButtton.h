#pragma once

#include <functional>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::strategy::online {

// One beaten rival on the scout screen: its picture, element mark, name and cost, pressable as a
// whole. Children of the node made by Create: "<name>/Image", "<name>/Type", "<name>/Name",
// "<name>/Cost".
class ScoutCharaButtton : public engine::Behaviour {
 public:
  static ScoutCharaButtton& Create(engine::Node& parent, std::string name, engine::Rect rect);

  void Init(core::CharactorPtr charactor, std::function<void(const core::CharactorPtr&)> onClick);
  const core::CharactorPtr& charactor() const { return charactor_; }

  engine::NodeRef _image, _button, _typeIconImage, _nameText, _costText;

 private:
  core::CharactorPtr charactor_;
};

}  // namespace doodle::strategy::online
