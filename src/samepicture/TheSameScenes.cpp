/*
 * Connects the title and game screens to the stores, the advertisements and the scene changes.
 * Registration keeps one builder per scene name; when a builder runs, it adds the scene changer
 * and the advertisement controller to the root, then builds the screen with a fresh set of hooks.
 * The hooks are the screens' way to stored data and to other scenes.
 */
#include "samepicture/TheSameScenes.h"

#include <memory>

#include "samepicture/TheSameRecordCheck.h"
#include "shell/ControllerAds.h"
#include "shell/InterstitialAdController.h"
#include "shell/RewardedAdController.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::samepicture {
namespace {

using shell::SceneChanger;

// Without a profile the list is empty, which the title shows as nothing fetched.
std::vector<core::CharactorPtr> StoredOnline() {
  auto profile = store::UserInfo::TryInstance();
  if (!profile) return {};
  return (*profile)->GetTheSameData().GetOnlineCharas();
}

TheSameTitleHooks TitleFromStores(engine::Engine& engine) {
  // The hooks outlive this call, so they keep a pointer to the engine, which must outlive them.
  // The scene changer is looked up at each use instead of being kept.
  engine::Engine* e = &engine;
  TheSameTitleHooks hooks;
  hooks.localCharas = [] { return store::Repository::GetCharactors(); };
  hooks.onlineCharas = StoredOnline;
  // Without a profile nothing is stored and its error is returned; otherwise the new list replaces
  // the old one before the save, so a failed save still leaves it in memory.
  hooks.storeOnlineCharas = [](std::vector<core::CharactorPtr> fetched) -> Status {
    auto profile = store::UserInfo::TryInstance();
    if (!profile) return profile.error();
    (*profile)->GetTheSameData().SetOnlineCharas(std::move(fetched));
    return store::UserInfo::Save();
  };
  hooks.fetchRandom = [](int count, std::function<void(Result<std::vector<core::CharactorPtr>>)> done) {
    store::Repository::CallbackRandomCharactorsFromRemote(count, std::move(done));
  };
  hooks.rewarded = std::make_shared<shell::ControllerRewardedAd>();
  hooks.goToTitle = [e] { SceneChanger::Of(*e).GoToTitle(); };
  hooks.goToPaint = [e] {
    // Whatever was drawn, the way back leads to this title; the character handed over is not used
    // here.
    SceneChanger::Of(*e).GoToPaint([e](const core::CharactorPtr&) { SceneChanger::Of(*e).GoToTheSameTitle(); });
  };
  hooks.goToTheSameGame = [e] { SceneChanger::Of(*e).GoToTheSameGame(); };
  hooks.showLoading = [e] { SceneChanger::Of(*e).AddSceneLoading(); };
  hooks.hideLoading = [e] { SceneChanger::Of(*e).UnLoadLoading(); };
  return hooks;
}

TheSameGameHooks GameFromStores(engine::Engine& engine) {
  engine::Engine* e = &engine;
  TheSameGameHooks hooks;
  // Fetched before the checks existed, or changed on disk: the game asks again.
  hooks.onlineCharas = [] { return TheSameRecordCheck::KeepPlayable(StoredOnline()); };
  hooks.localCharas = [] { return store::Repository::GetCharactors(); };
  hooks.goToTheSameTitle = [e] {
    shell::ControllerInterstitialAd interstitial;
    // The advertisement is optional: the change to the title is asked for whether or not one can
    // be shown.
    if (interstitial.CanShowAd()) interstitial.ShowAd();
    SceneChanger::Of(*e).GoToTheSameTitle();
  };
  // Keeps the low 31 bits, so the seed is never negative: ticks of 0x180000005 give 5, where the
  // low 32 bits alone would have set the sign bit.
  hooks.shuffleSeed = static_cast<int32_t>(engine.clock().NowTicks() & 0x7FFFFFFF);
  return hooks;
}

}  // namespace

void RegisterTheSameScenes(engine::SceneManager& scenes) {
  scenes.Register(std::string(shell::scene::TheSameTitle), [](engine::SceneContext& context) {
    SceneChanger::AddTo(context.root);
    context.root.AddComponent<shell::RewardedAdController>();
    BuildTheSameTitleScene(context, TitleFromStores(context.engine));
  });
  scenes.Register(std::string(shell::scene::TheSameGame), [](engine::SceneContext& context) {
    SceneChanger::AddTo(context.root);
    context.root.AddComponent<shell::InterstitialAdController>();
    BuildTheSameGameScene(context, GameFromStores(context.engine));
  });
}

}  // namespace doodle::samepicture
