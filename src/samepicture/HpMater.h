#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::samepicture {

// A fighter's hit-point bar: the fill's width follows the remaining share.
class HpMater : public engine::Behaviour {
 public:
  static HpMater& Create(engine::Node& parent, engine::Rect rect);
  // Clamped to 0 … 1.
  void Set(float amount);
  float Amount() const { return amount_; }

 private:
  engine::Node* mater_ = nullptr;
  float amount_ = 1;
};

}  // namespace doodle::samepicture
