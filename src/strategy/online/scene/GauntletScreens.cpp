/*
 * Shared helpers for the gauntlet's screens. Register ties the scene names to the Build functions,
 * and LoadFor turns a GauntletScreen into one of those names and opens it through Load. ProfileRun
 * wraps the profile's online record in a new GauntletRun at each call, so the screens share their
 * state through the profile and not through a run object they keep. OneShot and PostRanking both
 * steer a button through its interactable flag.
 */
#include "strategy/online/scene/GauntletScreens.h"

#include <string>

#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/LeaderBoardManager.h"
#include "shell/SceneNames.h"
#include "store/UserInfo.h"
#include "strategy/online/scene/StrageyBattleOnlineResultManager.h"
#include "strategy/online/scene/StrategyBattleOnlineScountManager.h"
#include "strategy/online/scene/StrategyBattleOnlineStandByManager.h"
#include "strategy/online/scene/StrategyBattleOnlineTeamEditManager.h"
#include "strategy/online/scene/StrategyBattleOnlineTitleManager.h"

namespace doodle::strategy::online {

namespace ui = engine::ui;

void GauntletScreens::Register(engine::SceneManager& scenes) {
  scenes.Register(std::string(shell::scene::StrategyBattleOnlineTitle), StrategyBattleOnlineTitleManager::Build);
  scenes.Register(std::string(shell::scene::StrategyBattleOnlineTeamEdit), StrategyBattleOnlineTeamEditManager::Build);
  scenes.Register(std::string(shell::scene::StrategyBattleOnlineStandBy), StrategyBattleOnlineStandByManager::Build);
  scenes.Register(std::string(shell::scene::StrategyBattleOnlineScout), StrategyBattleOnlineScountManager::Build);
  scenes.Register(std::string(shell::scene::StrategyBattleOnlineResult), StrageyBattleOnlineResultManager::Build);
}

// The run refers to the record inside the profile and its clock callback keeps a pointer to the
// engine, so use it at once and let it go.
Result<GauntletRun> GauntletScreens::ProfileRun(engine::Engine& engine) {
  auto profile = store::UserInfo::TryInstance();
  if (!profile) return Error{"the gauntlet's run cannot be read: " + profile.message()};
  engine::Engine* owner = &engine;
  return GauntletRun((*profile)->strategyBattleOnlineData, [] { return store::UserInfo::Save(); },
                     [owner] { return owner->clock().NowTicks(); });
}

// A failed load is logged and nothing is returned, so callers cannot tell it from a success.
void GauntletScreens::Load(engine::Engine& engine, std::string_view scene) {
  if (Status loaded = engine.scenes().Load(scene); !loaded)
    engine::Log::Error("gauntlet: cannot open \"" + std::string(scene) + "\": " + loaded.message());
}

void GauntletScreens::LoadFor(engine::Engine& engine, GauntletScreen screen) {
  switch (screen) {
    case GauntletScreen::StandBy: return Load(engine, shell::scene::StrategyBattleOnlineStandBy);
    case GauntletScreen::Scout: return Load(engine, shell::scene::StrategyBattleOnlineScout);
    case GauntletScreen::Result: return Load(engine, shell::scene::StrategyBattleOnlineResult);
    case GauntletScreen::Title: return Load(engine, shell::scene::StrategyBattleOnlineTitle);
  }
}

void GauntletScreens::OneShot(ui::Button& button, std::function<void()> action) {
  ui::Button* self = &button;
  button.AddListener([self, action = std::move(action)] {
    if (!self->interactable) return;
    // Cleared before the action runs, so a press during it does nothing, and the action may set
    // the flag again to allow another try.
    self->interactable = false;
    action();
  });
}

void GauntletScreens::PostRanking(engine::Engine& engine, ui::Button& button) {
  auto run = ProfileRun(engine);
  if (!run) {
    engine::Log::Error(run.message());
    button.label = ui::MultilingualText{"エラー", "error"};
    return;
  }
  const int32_t best = run->Data().GetUnSentedScore();
  // The callbacks may run after the screen has gone, so they ask ref before touching self.
  engine::NodeRef ref = button.node().Ref();
  ui::Button* self = &button;
  engine::Engine* owner = &engine;
  shell::LeaderBoardManager::Of(engine).PostAndShowLeaderBoard(
      best,
      [ref, self] {
        if (ref.Alive()) self->interactable = false;
      },
      [ref, self, owner] {
        // The score has reached the board; saved with the next save of the profile.
        if (auto again = ProfileRun(*owner)) again->Data().SentedScore();
        // The score is marked as sent even when the button is gone; only the flag needs the node
        // alive.
        if (ref.Alive()) self->interactable = true;
      },
      [ref, self] {
        if (!ref.Alive()) return;
        self->interactable = true;
        self->label = ui::MultilingualText{"エラー", "error"};
      });
}

}  // namespace doodle::strategy::online
