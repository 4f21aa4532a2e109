#pragma once

#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "shell/InterstitialAd.h"

namespace doodle::battle {

// The interstitial the standby screen shows; without a factory, the shell's advertisements.
using InterstitialFactory = std::function<std::shared_ptr<shell::InterstitialAd>(engine::Engine&)>;

// "BattleStandBy" and "BattleResult".
void RegisterStandbyScenes(engine::SceneManager& scenes, InterstitialFactory interstitial = {});

void BuildStandbyScene(engine::SceneContext& context, std::shared_ptr<shell::InterstitialAd> interstitial);
void BuildBattleResultScene(engine::SceneContext& context);

}  // namespace doodle::battle
