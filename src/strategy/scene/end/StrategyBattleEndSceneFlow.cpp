/*
 * Connects the end screen to the shared battle block of the scene flow. The block's static fields
 * are read into a setup when the scene is built, so they must be filled before it is loaded. The
 * setup then carries the exits as closures, along with new advertising controllers, into the
 * builder.
 */
#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/ControllerAds.h"
#include "shell/InterstitialAdController.h"
#include "shell/RewardedAdController.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShareAllScenes.h"
#include "strategy/scene/end/StrategyBattleEndScene.h"

namespace doodle::strategy {

namespace {

using Block = shell::ShareAllScenes::StrategyBattle;

// The gauntlet's buttons load their scenes directly, without the loading overlay.
std::function<void()> LoadDirectly(engine::Engine& engine, std::string_view scene) {
  engine::Engine* owner = &engine;
  // The name is copied into a string because the closure outlives this call and a view might not.
  // The engine is held by plain pointer and must outlive the closure.
  return [owner, name = std::string(scene)] {
    if (Status loaded = owner->scenes().Load(name); !loaded)
      engine::Log::Error("strategy end: \"" + name + "\" cannot be opened: " + loaded.message());
  };
}

}  // namespace

StrategyEndSetup StrategyEndFromSceneFlow(engine::Engine& engine) {
  StrategyEndSetup setup;
  setup.leftBoss = Block::bossLeft;
  setup.rightBoss = Block::bossRight;
  setup.lefts = Block::charactorsLeft;
  setup.rights = Block::charactorsRight;
  setup.winner = Block::battleResult.winner();
  setup.isOnline = Block::battleType == Block::BattleType::Online;
  setup.whenBattleEndBackButton = Block::whenBattleEndBackButton;
  if (!setup.whenBattleEndBackButton && !setup.isOnline) {
    // No way back was given: the team screen with these teams, taken by value now.
    engine::Engine* owner = &engine;
    // SceneChanger is looked up on the press, not now: the setup is made before the builder adds
    // the changer to this scene. An online battle without a handler gets no fallback.
    setup.whenBattleEndBackButton = [owner, leftBoss = setup.leftBoss, rightBoss = setup.rightBoss, lefts = setup.lefts,
                                     rights = setup.rights] {
      shell::SceneChanger::Of(*owner).GoToStrategyBattleSelectManager(leftBoss, rightBoss, lefts, rights);
    };
  }
  setup.suspend = LoadDirectly(engine, shell::scene::Title);
  setup.next = LoadDirectly(engine, shell::scene::StrategyBattleOnlineScout);
  setup.interstitial = std::make_shared<shell::ControllerInterstitialAd>();
  setup.rewarded = std::make_shared<shell::ControllerRewardedAd>();
  return setup;
}

void RegisterStrategyBattleEndScene(engine::SceneManager& scenes) {
  scenes.Register(std::string(kStrategyBattleEndSceneName), [](engine::SceneContext& context) {
    // The controllers load and pump the shell's advertisements while the screen is up.
    context.root.AddChild("InterstitialAdController").AddComponent<shell::InterstitialAdController>();
    context.root.AddChild("RewardedAdController").AddComponent<shell::RewardedAdController>();
    // The setup is evaluated first, then the builder runs and moves it into the manager.
    BuildStrategyBattleEndScene(context, StrategyEndFromSceneFlow(context.engine));
  });
}

}  // namespace doodle::strategy
