#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::strategy::online {

// The end of a run: its score, whether it is a new best, the best and total scores, the world
// ranking and the way to the top, which starts a new run. A battle left unfinished ends here too,
// its score shown but not counted.
class StrageyBattleOnlineResultManager : public engine::Behaviour {
 public:
  static void Build(engine::SceneContext& context);

  void Start() override;

  engine::ui::Text* _nowScoreText = nullptr;
  engine::NodeRef _newRecordDisp;
  engine::ui::Text* _hiScoreText = nullptr;
  engine::ui::Text* _totalScoreText = nullptr;
  engine::ui::Button* _toTopButton = nullptr;
  engine::ui::Button* _worldRankingButton = nullptr;
  // Says an unfinished battle's score is not counted.
  engine::ui::Text* _noteText = nullptr;
};

}  // namespace doodle::strategy::online
