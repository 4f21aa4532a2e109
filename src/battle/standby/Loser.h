#pragma once

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::battle {

// One ranked row of the battle-royale result: place, picture and name.
class Loser : public engine::Behaviour {
 public:
  static constexpr float kWidth = 200;
  static constexpr float kHeight = 256;

  // The template, a card of kWidth × kHeight at (0, 0) under parent (the result grid places it).
  static Loser& Create(engine::Node& parent, std::string name);

  void Init(int rank, const core::CharactorPtr& charactor);

  engine::NodeRef RankText, NameText, CharaImage;
};

}  // namespace doodle::battle
