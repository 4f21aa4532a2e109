#pragma once

#include <cstdint>
#include <functional>

#include "core/Charactor.h"
#include "core/Continuation.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "samepicture/HpMater.h"

namespace doodle::samepicture {

// One fighter on screen. The battle rules decide; this plays the attack (flourish, special-move
// bubble, lunge, recoil) and the damage (knock-back, flash, wait, the meter, the return or the
// knock-out) with the fixed timings. Its continuations go through `defer`, so the next step never
// starts inside one of its own timed sequences.
class BattleCharactor : public engine::Behaviour {
 public:
  static constexpr float DAMAGE_WAIT_SECONDS = 0.7f;
  using Defer = std::function<void(core::Continuation)>;

  // `effects`: the screen's top layer, for the flourish, the bubble and the damage numbers.
  static BattleCharactor& Create(engine::Node& parent, std::string name, engine::Rect rect, engine::Node& effects,
                                 Defer defer);

  void Init(core::CharactorPtr charactor);
  const core::CharactorPtr& GetCharactor() const { return charactor_; }
  HpMater& Mater() const { return *hpMater_; }
  bool IsFlashing() const { return flashing_; }

  // Up to the moment the damage counts; the target's knock-back and wait included.
  void Attack(BattleCharactor& target, bool isHissatsu, core::Continuation onStrike);
  void FinishDamage(int32_t damage, bool destroyed, core::Continuation onEnd);

  void Update(float dt) override;

 private:
  engine::Sequence AttackSequence(engine::NodeRef target, bool isHissatsu, core::Continuation onStrike);
  engine::Sequence DamageSequence(engine::Vec2 attackerCentre, core::Continuation onStrike);
  engine::Sequence FinishSequence(int32_t damage, bool destroyed, core::Continuation onEnd);
  engine::Vec2 Centre() const;
  void Later(core::Continuation next);

  core::CharactorPtr charactor_;
  engine::ui::Image* image_ = nullptr;
  HpMater* hpMater_ = nullptr;
  engine::NodeRef effects_;
  Defer defer_;
  engine::Vec2 rest_;
  engine::Vec2 attackerCentre_;
  bool flashing_ = false;
  int flashFrames_ = 0;
};

}  // namespace doodle::samepicture
