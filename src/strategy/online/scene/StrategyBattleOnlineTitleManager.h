#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::strategy::online {

// The gauntlet's entry: resumes a stored run on the screen its status names, else shows the best
// and total scores with play, the world ranking and the way back.
class StrategyBattleOnlineTitleManager : public engine::Behaviour {
 public:
  static void Build(engine::SceneContext& context);

  void Start() override;

  engine::ui::Button* _backButton = nullptr;
  engine::ui::Button* _worldRankingButton = nullptr;
  engine::ui::Button* _playButton = nullptr;
  engine::ui::Text* _hiScoreValueText = nullptr;
  engine::ui::Text* _totalScoreValueText = nullptr;
  // Why a stored run could not be resumed.
  engine::ui::Text* _messageText = nullptr;
  engine::NodeRef _titleView;
};

}  // namespace doodle::strategy::online
