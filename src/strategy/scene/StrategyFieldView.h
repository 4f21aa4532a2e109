#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::strategy {

class StrategyBattle;
class CharaForStrategy;

// Draws what is on the lane: one node per unit with its character's picture and a small life bar,
// one per projectile. It only reads the battle; nodes come and go with the things they show.
class StrategyFieldView : public engine::Behaviour {
 public:
  void Bind(const StrategyBattle& battle, engine::Node& unitLayer) {
    battle_ = &battle;
    unitLayer_ = &unitLayer;
  }
  void Sync();
  size_t ShownUnits() const { return units_.size(); }

 private:
  struct Shown {
    engine::NodeRef node;
    bool flying = false;
    bool back = false;
  };
  engine::Node& MakeUnit(const CharaForStrategy& unit);
  void Place(const CharaForStrategy& unit, Shown& shown);

  const StrategyBattle* battle_ = nullptr;
  engine::Node* unitLayer_ = nullptr;
  std::unordered_map<uint64_t, Shown> units_;
  std::unordered_map<uint64_t, engine::NodeRef> shots_;
  uint64_t generation_ = 0;
};

}  // namespace doodle::strategy
