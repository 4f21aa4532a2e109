#pragma once

#include <memory>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "strategy/online/RivalFetch.h"
#include "strategy/scene/select/CharaForUIStrategySelect.h"
#include "strategy/scene/select/PlayerUI.h"

namespace doodle::strategy::online {

// Before each battle: your team and the six rivals, fetched from the online pool unless they are
// stored already, the castle life, the battle number and the score. Once the run has scouted
// characters they can be swapped into the team for this battle. While the rivals load there is a
// way to try again and a way back to the title; a failed or timed-out fetch says so and leaves
// the stored run as it was.
class StrategyBattleOnlineStandByManager : public engine::Behaviour {
 public:
  static void Build(engine::SceneContext& context);

  void Start() override;
  void Update(float dt) override;

  // The fetch on its way, if any.
  bool IsLoading() const { return fetch_ && fetch_->IsRunning(); }

  engine::NodeRef loadingObject;
  std::vector<CharaForUIStrategySelect*> yourTeamUI;
  std::vector<CharaForUIStrategySelect*> rivalTeamUI;
  engine::ui::Text* lastLifeText = nullptr;
  engine::ui::Text* nowScoreText = nullptr;
  engine::ui::Text* shikakuCountText = nullptr;
  engine::ui::Text* scoreAddText = nullptr;
  engine::ui::Button* playButton = nullptr;
  engine::NodeRef _yourTeamSelectBlock;
  PlayerUI* _yourTeamSelector = nullptr;
  engine::NodeRef uiParent;
  // Inside the loading panel: what went wrong, try again, leave.
  engine::ui::Text* loadingText = nullptr;
  engine::ui::Button* retryButton = nullptr;
  engine::ui::Button* backToTitleButton = nullptr;
  // The way out once the rivals are shown; entering again comes back to these rivals.
  engine::ui::Button* leaveButton = nullptr;
  // Says when sample characters stand in for rivals the pool could not give.
  engine::ui::Text* rivalNoteText = nullptr;
  std::shared_ptr<engine::MainThreadQueue> callbacks = std::make_shared<engine::MainThreadQueue>();

 private:
  void ShowYourTeam();
  void StartFetch();
  void OnRivals(Result<RivalFetch::Rivals> rivals);
  void ShowRivals(const std::vector<core::CharactorPtr>& rivals);
  void ArmPlayButton();
  void Play();

  std::unique_ptr<RivalFetch> fetch_;
  bool rivalsShown_ = false;
};

}  // namespace doodle::strategy::online
