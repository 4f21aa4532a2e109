#pragma once

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"

namespace doodle::battle {

// One waiting fighter on the standby screen: its picture, big, with its name under it.
class BattleStandByBGChara : public engine::Behaviour {
 public:
  // The picture for fighter `index` of `count`, laid out under parent: two face each other at 6×,
  // more stand in rows of four,
  // at 4× up to four and at 3× from five on.
  static BattleStandByBGChara& Create(engine::Node& parent, int index, int count);

  void Init(const core::CharactorPtr& chara);

  engine::NodeRef CharaImage, NameText;
};

}  // namespace doodle::battle
