#pragma once

#include <cstdint>
#include <functional>

#include "core/Charactor.h"

namespace doodle::strategy {

// One card of a side's hand: a member, its cost and its cool-down after each summon.
class CharactorAtHands {
 public:
  using Sotie = std::function<void(const core::CharactorPtr&)>;

  void Init(core::CharactorPtr charactor, std::function<float()> getNowResource, Sotie sotie);
  void ElapsedTimeSecond(float dt);
  // The card's own rule, asked afresh at every press: a member, no cool-down, resources for it.
  bool IsPressable() const;
  // Summons when pressable; false otherwise.
  bool Sortie();

  bool HasCharactor() const { return _charactor != nullptr; }
  const core::CharactorPtr& GetCharactor() const { return _charactor; }
  int32_t Cost() const { return _cost; }
  bool IsWaiting() const { return _waiting; }
  bool IsBarShown() const { return barShown_; }
  // 0 to 1 over the cool-down.
  float BarRate() const;

 private:
  core::CharactorPtr _charactor;
  int32_t _cost = 0;
  bool _waiting = false;
  std::function<float()> getNowResource;
  Sotie sotie;
  bool barShown_ = false;
  float _waitTimeSeconds = 0;
  float _elapsedTimeSeconds = 0;
};

}  // namespace doodle::strategy
