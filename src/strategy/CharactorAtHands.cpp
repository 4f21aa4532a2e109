/*
 * Turns a press of a card into a summon, then blocks the card until its cool-down has run out.
 * Sortie starts the wait, ElapsedTimeSecond ends it, and IsPressable asks the resource callback
 * afresh each time. Init has to come first, since a card without a member can't be pressed.
 */
#include "strategy/CharactorAtHands.h"

#include <algorithm>

namespace doodle::strategy {

void CharactorAtHands::Init(core::CharactorPtr charactor, std::function<float()> getNowResourceFunction,
                            Sotie sotieFunction) {
  _charactor = std::move(charactor);
  getNowResource = std::move(getNowResourceFunction);
  sotie = std::move(sotieFunction);
  if (!_charactor) return;
  (void)_charactor->Init();
  _cost = _charactor->GetCost();
  _waiting = false;
  barShown_ = false;
}

float CharactorAtHands::BarRate() const {
  // A wait of 0 or less (or not a number) is over at once rather than never.
  if (!(_waitTimeSeconds > 0)) return 1;
  return std::clamp(_elapsedTimeSeconds / _waitTimeSeconds, 0.0f, 1.0f);
}

void CharactorAtHands::ElapsedTimeSecond(float dt) {
  if (!barShown_) return;
  _elapsedTimeSeconds += dt;
  if (BarRate() >= 1) {
    barShown_ = false;
    _waiting = false;
  }
}

bool CharactorAtHands::IsPressable() const {
  return _charactor && !_waiting && getNowResource && getNowResource() >= static_cast<float>(_cost);
}

bool CharactorAtHands::Sortie() {
  if (!IsPressable()) return false;
  // The wait starts before the callback runs, so a press made from inside it is refused.
  _waiting = true;
  barShown_ = true;
  _elapsedTimeSeconds = 0;
  _waitTimeSeconds = _charactor->GetWaitSecond();
  sotie(_charactor);
  return true;
}

}  // namespace doodle::strategy
