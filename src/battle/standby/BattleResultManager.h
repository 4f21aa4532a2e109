#pragma once

#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::battle {

// The battle-royale result: the winner large, the others as ranked rows numbered from 2.
class BattleResultManager : public engine::Behaviour {
 public:
  void Start() override;

  // The order shown: the scene parameter, or the eight sample characters when there is none.
  static std::vector<core::CharactorPtr> RankOrder();

  engine::NodeRef WinnerRenderer, WinnerNameText, Losers, backButton;
};

}  // namespace doodle::battle
