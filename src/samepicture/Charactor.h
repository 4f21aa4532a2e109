#pragma once

#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "samepicture/TheSameDeal.h"

namespace doodle::samepicture {

// One tappable picture of a round. The press itself is read by the game's controller, which takes
// every device's presses in the order they happened; the picture only says it is there.
class Charactor : public engine::Behaviour {
 public:
  // A picture cell under `parent`, with the key or button that presses it drawn in its corner.
  static Charactor& Create(engine::Node& parent, int area, int slot, engine::Rect rect);

  void Init(const DealtPicture& dealt);
  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool IsPaused() const { return paused_; }
  const core::CharactorPtr& GetCharactor() const { return charactor_; }
  int Area() const { return area_; }
  int Slot() const { return slot_; }
  void SetKeyLabel(const std::string& label);

  bool ReceivesPointer() const override { return charactor_ != nullptr; }
  void Update(float dt) override;

 private:
  core::CharactorPtr charactor_;
  engine::ui::Image* image_ = nullptr;
  engine::ui::Text* keyLabel_ = nullptr;
  engine::Node* keyTag_ = nullptr;
  int area_ = 0;
  int slot_ = 0;
  bool paused_ = true;
  float phase_ = 0;
  float speed_ = 1;
};

}  // namespace doodle::samepicture
