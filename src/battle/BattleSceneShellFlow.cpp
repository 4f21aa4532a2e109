/*
 * Supplies the battle scene with the fight stored in ShareAllScenes::Battle, and with hooks for
 * scene changes, ads, seeds and the clipboard. FromSceneFlow runs at each load, so the shared
 * values must be set before the scene is entered. It defines the same overload as
 * BattleSceneFlow.cpp, so one program can link just one of the two.
 */
#include <memory>
#include <utility>

#include "battle/BattleScene.h"
#include "share/SharePlatform.h"
#include "shell/ControllerAds.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"

namespace doodle::battle {

namespace {

using shell::ShareAllScenes;

BattleSceneSetup FromSceneFlow(engine::Engine& engine) {
  BattleSceneSetup setup;
  setup.params.battleType = ShareAllScenes::Battle::battleType;
  // A null list leaves the default in place.
  if (ShareAllScenes::Battle::charactors) setup.params.charactors = *ShareAllScenes::Battle::charactors;
  if (ShareAllScenes::Battle::rates) setup.params.rates = *ShareAllScenes::Battle::rates;
  setup.params.replaySeed = ShareAllScenes::Battle::replaySeed;
  // The hooks run after this function has returned, so the engine must outlive them.
  engine::Engine* owner = &engine;
  setup.hooks.goToTitle = [owner] { shell::SceneChanger::Of(*owner).GoToTitle(); };
  setup.hooks.goToBattleResult = [owner](std::vector<core::CharactorPtr> ranking) {
    shell::SceneChanger::Of(*owner).GoToBattleResult(std::move(ranking));
  };
  setup.hooks.rewarded = std::make_shared<shell::ControllerRewardedAd>();
  setup.hooks.interstitial = std::make_shared<shell::ControllerInterstitialAd>();
  // The mask keeps the low 31 bits, so the seed is not negative: 0x80000005 becomes 5.
  setup.hooks.presentationSeed = static_cast<int32_t>(engine.clock().NowTicks() & 0x7FFFFFFF);
  // Drawn from the rules' own generator, so a run seeded as a whole stays the same run.
  setup.hooks.rulesSeed = static_cast<int32_t>(engine::Random::Global().NextU32());
  setup.hooks.copyToClipboard = [owner](const std::string& code) -> Status {
    // A refused text becomes an Error, so the caller can tell it from success.
    if (!share::SharePlatform::Of(*owner).clipboard->SetText(code)) return Error{"the clipboard refused the text"};
    return {};
  };
  return setup;
}

}  // namespace

void RegisterBattleScene(engine::SceneManager& scenes) { RegisterBattleScene(scenes, FromSceneFlow); }

}  // namespace doodle::battle
