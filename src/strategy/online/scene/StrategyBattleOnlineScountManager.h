#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "strategy/online/scene/ScoutCharaButtton.h"

namespace doodle::strategy::online {

// After a won battle: one of the beaten rivals joins the run. Only as many buttons as there are
// stored rivals are shown; with none, the way on to the standby is offered instead.
class StrategyBattleOnlineScountManager : public engine::Behaviour {
 public:
  static constexpr int kButtons = 6;
  static void Build(engine::SceneContext& context);

  void Start() override;

  std::vector<ScoutCharaButtton*> _scountCharaButtons;
  engine::ui::Text* _messageText = nullptr;
  engine::ui::Button* _toStandByButton = nullptr;

 private:
  void Scout(const core::CharactorPtr& charactor);
  bool scouted_ = false;
};

}  // namespace doodle::strategy::online
