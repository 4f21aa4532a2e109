/*
 * Moves the game from scene to scene, leaving each target its parameters in static blocks such as
 * ShareAllScenes. A request with parameters first passes Accept, then writes them, then calls
 * ChangeTo, which sets changing_, shows the loading overlay and starts the ChangeScene sequence.
 * The order matters: a request refused while another change is running must not overwrite the
 * values meant for that change's scene. The detail screen takes its own path, opened on top of the
 * current scene by OpenDetail.
 */
#include "shell/SceneChanger.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "shell/SceneNames.h"
#include "store/UserInfo.h"

namespace doodle::shell {
namespace {

using SB = ShareAllScenes::StrategyBattle;

// A six-card side carries its boss first; the field shows the other five.
SceneChanger::Charactors WithoutBoss(SceneChanger::Charactors side) {
  // Only a side of exactly six is cut: six cards become the last five, while a side of five is
  // taken to be without its boss already and stays as it is.
  if (side.size() == 6) side.erase(side.begin());
  return side;
}

}  // namespace

// Reuses a changer found anywhere in the engine, so that its changing_ flag is respected.
// Otherwise one is attached to the active scene's root, or to the first loaded scene in draw order
// when none is active. With no scene loaded there is nothing to carry it, and the call throws.
SceneChanger& SceneChanger::Of(engine::Engine& engine) {
  if (auto* found = engine.FindComponent<SceneChanger>()) return *found;
  engine::Scene* scene = engine.scenes().ActiveScene();
  if (!scene) {
    auto loaded = engine.scenes().ScenesInDrawOrder();
    if (loaded.empty()) throw std::logic_error("SceneChanger: no scene is loaded to carry the scene changer");
    scene = loaded.front();
  }
  return AddTo(scene->root());
}

SceneChanger& SceneChanger::AddTo(engine::Node& root) {
  if (auto* own = root.GetComponent<SceneChanger>()) return *own;
  return root.AddComponent<SceneChanger>();
}

// Changes nothing itself, so a caller may ask before writing its parameters and ChangeTo may ask
// again: both calls pass until changing_ is set.
bool SceneChanger::Accept(std::string_view what) {
  if (!changing_) return true;
  engine::Log::Warning("SceneChanger: " + std::string(what) + " ignored, a scene change is already on its way");
  return false;
}

bool SceneChanger::ChangeTo(std::string_view sceneName) {
  if (!Accept(sceneName)) return false;
  // Set before the sequence starts, so a second request in the same frame is already refused.
  changing_ = true;
  AddSceneLoading();
  StartSequence(ChangeScene(std::string(sceneName)));
  return true;
}

engine::Sequence SceneChanger::ChangeScene(std::string target) {
  co_await engine::NextFrame{};
  auto load = engine().scenes().LoadAsync(target, engine::LoadMode::Single);
  // The new scene is held back until the sequence allows it below. The wait ends at 0.9 progress
  // because the load is not expected to count as done while it is held. isDone ends it too, so a
  // load that finishes early, such as a failed one, does not hang here.
  load->allowSceneActivation = false;
  currentLoad_ = load;
  // Awaiters are named: GCC 12 mishandles temporaries with non-trivial captures in co_await.
  engine::Until loadedEnough{[load] { return load->isDone() || load->progress() >= 0.9f; }};
  co_await loadedEnough;
  // A load that is already done skips activation, leaving the time scale alone, and goes straight
  // to the status check.
  if (!load->isDone()) {
    load->allowSceneActivation = true;
    // The old scene may have paused or slowed time; the next one starts at normal speed.
    engine().SetTimeScale(1);
    engine::Until activated{[load] { return load->isDone(); }};
    co_await activated;
  }
  if (!load->status()) {
    // An unknown scene: stay here, lift the overlay and take requests again.
    engine::Log::Error("SceneChanger: cannot open \"" + target + "\": " + load->status().message());
    UnLoadLoading();
    // Only a failed load clears the flag here, and it does so after the overlay is lifted.
    changing_ = false;
  }
}

bool SceneChanger::GoToTitle() {
  if (!Accept(scene::Title)) return false;
  // The name has to be read now, while the scene being left is still the active one.
  ShareAllScenes::Title::beforeScene = engine().scenes().ActiveSceneName();
  return ChangeTo(scene::Title);
}

bool SceneChanger::GoToCharaChoose(std::shared_ptr<CharaChooseInterface> charaChoose) {
  if (!Accept(scene::CharaChoose)) return false;
  // A null argument keeps the interface installed earlier instead of clearing it.
  if (charaChoose) CharaChooseInterface::instance = std::move(charaChoose);
  return ChangeTo(scene::CharaChoose);
}

bool SceneChanger::AddSceneCharaDetail(std::shared_ptr<CharaDetailInterface> charaDetail) {
  if (!Accept(scene::CharaDetail)) return false;
  // A detail screen that is already open refuses the call before the interface is replaced, so the
  // open screen keeps the one it was given.
  if (engine().scenes().IsLoaded(scene::CharaDetail)) return false;
  if (charaDetail) CharaDetailInterface::instance = std::move(charaDetail);
  // ChangeTo would replace the current scene, so the flag and the overlay are handled here for the
  // additive load.
  changing_ = true;
  AddSceneLoading();
  StartSequence(OpenDetail());
  return true;
}

// The current scene stays loaded underneath, so success and failure end alike: the overlay is
// lifted and changing_ cleared. Without that, this changer would refuse every later request.
engine::Sequence SceneChanger::OpenDetail() {
  auto load = engine().scenes().LoadAsync(scene::CharaDetail, engine::LoadMode::Additive);
  currentLoad_ = load;
  engine::Until loaded{[load] { return load->isDone(); }};
  co_await loaded;
  if (!load->status()) engine::Log::Error("SceneChanger: cannot open the detail screen: " + load->status().message());
  UnLoadLoading();
  changing_ = false;
}

void SceneChanger::UnloadSceneCharaDetail() {
  if (engine().scenes().IsLoaded(scene::CharaDetail)) (void)engine().scenes().Unload(scene::CharaDetail);
}

bool SceneChanger::GoToPaint(std::function<void(core::CharactorPtr)> whenCharaCreated, std::function<void()> whenBack) {
  if (!Accept(scene::Paint)) return false;
  // Both callbacks are replaced even when empty, so those of an earlier visit to the paint scene
  // do not remain.
  ShareAllScenes::Paint::whenCharaCreated = std::move(whenCharaCreated);
  ShareAllScenes::Paint::whenBack = std::move(whenBack);
  return ChangeTo(scene::Paint);
}

bool SceneChanger::GoToBattleLocalSelect() { return ChangeTo(scene::BattleLocalSelect); }
bool SceneChanger::GoToBattleRoyalCharaSelect() { return ChangeTo(scene::BattleRoyalCharaSelect); }

bool SceneChanger::GoToBattleRoyalCharaSelect(Charactors charactors) {
  if (!Accept(scene::BattleRoyalCharaSelect)) return false;
  // The overload without arguments skips this step and opens the scene with the characters left by
  // an earlier call.
  ShareAllScenes::Battle::charactors = std::move(charactors);
  return ChangeTo(scene::BattleRoyalCharaSelect);
}

bool SceneChanger::GoToBattleStandBy(core::Const::BattleType battleType, Charactors charactors,
                                     std::vector<int32_t> rates) {
  if (!Accept(scene::BattleStandBy)) return false;
  auto profile = store::UserInfo::TryInstance();
  // Without a profile there is nowhere to leave the pending battle, so the change is refused
  // before anything is written.
  if (!profile) {
    engine::Log::Error("SceneChanger: the battle cannot wait on the standby screen: " + profile.message());
    return false;
  }
  (*profile)->StandbyBattleType = battleType;
  (*profile)->StandbyCharactors = std::move(charactors);
  (*profile)->StandbyCharactorRates = std::move(rates);
  // A failed save does not stop the change, since the profile in memory already holds the battle.
  if (Status saved = store::UserInfo::Save(); !saved)
    engine::Log::Error("SceneChanger: the pending battle is not saved: " + saved.message());
  return ChangeTo(scene::BattleStandBy);
}

bool SceneChanger::GoToBattle(core::Const::BattleType battleType, Charactors charactors, std::vector<int32_t> rates) {
  if (!Accept(scene::Battle)) return false;
  ShareAllScenes::Battle::charactors = std::move(charactors);
  ShareAllScenes::Battle::rates = std::move(rates);
  ShareAllScenes::Battle::battleType = battleType;
  // Clears the seed an earlier replay may have left, which would otherwise still be set for this
  // battle.
  ShareAllScenes::Battle::replaySeed.reset();
  return ChangeTo(scene::Battle);
}

bool SceneChanger::GoToBattleReplay(core::Const::BattleType battleType, Charactors charactors,
                                    std::vector<int32_t> rates, int32_t seed) {
  if (!Accept(scene::Battle)) return false;
  ShareAllScenes::Battle::charactors = std::move(charactors);
  ShareAllScenes::Battle::rates = std::move(rates);
  ShareAllScenes::Battle::battleType = battleType;
  // Apart from this seed, a replay leaves the same parameters as GoToBattle.
  ShareAllScenes::Battle::replaySeed = seed;
  return ChangeTo(scene::Battle);
}

bool SceneChanger::GoToBattleResult(Charactors charactersInRankOrder) {
  if (!Accept(scene::BattleResult)) return false;
  ShareAllScenes::BattleResult::charactersInRankOrder = std::move(charactersInRankOrder);
  return ChangeTo(scene::BattleResult);
}

bool SceneChanger::GoToBattleOnlineSelect() { return ChangeTo(scene::BattleOnlineSelect); }
bool SceneChanger::GoToBattleOnlineEntry() { return ChangeTo(scene::BattleOnlineEntry); }

bool SceneChanger::GoToBattleOnlineEntry(core::CharactorPtr charactor) {
  if (!Accept(scene::BattleOnlineEntry)) return false;
  ShareAllScenes::BattleOnline::selectedCharactor = std::move(charactor);
  return ChangeTo(scene::BattleOnlineEntry);
}

bool SceneChanger::GoToStrategyBattleSelectManager(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss,
                                                   Charactors lefts, Charactors rights,
                                                   std::function<void()> onBackButton,
                                                   std::optional<int32_t> rightCpu) {
  if (!Accept(scene::StrategyBattleSelect)) return false;
  SB::whenCharaSelectSceneBackButton = std::move(onBackButton);
  SB::rightCpuConsecutiveWins = rightCpu;
  // Accept passes again in the shorter overload because changing_ is not set until ChangeTo.
  // Called directly, that overload leaves the back button handler and the CPU setting of an
  // earlier call in place.
  return GoToStrategyBattleSelectManager(std::move(leftBoss), std::move(rightBoss), std::move(lefts),
                                         std::move(rights));
}

bool SceneChanger::GoToStrategyBattleSelectManager(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss,
                                                   Charactors lefts, Charactors rights) {
  if (!Accept(scene::StrategyBattleSelect)) return false;
  SB::bossLeft = std::move(leftBoss);
  SB::bossRight = std::move(rightBoss);
  SB::charactorsLeft = std::move(lefts);
  SB::charactorsRight = std::move(rights);
  return ChangeTo(scene::StrategyBattleSelect);
}

bool SceneChanger::GoToStrategyBattle(Charactors charactorsLeft, core::CharactorPtr bossLeft,
                                      Charactors charactorsRight, core::CharactorPtr bossRight, int timeLimit,
                                      int castleLife, std::function<void()> whenBattleEndBackButton,
                                      std::optional<int32_t> rightCpu) {
  if (!Accept(scene::StrategyBattle)) return false;
  SB::rightCpuConsecutiveWins = rightCpu;
  // Copied rather than moved, because the whenBattleEnd callback below captures the same teams,
  // bosses and handler for the end screen.
  SB::charactorsLeft = charactorsLeft;
  SB::bossLeft = bossLeft;
  SB::charactorsRight = charactorsRight;
  SB::bossRight = bossRight;
  SB::timeLimit = timeLimit;
  SB::castleLifeLeft = castleLife;
  SB::castleLifeRight = castleLife;
  SB::whenBattleEndBackButton = whenBattleEndBackButton;
  SB::battleType = SB::BattleType::Offline;
  // A gauntlet battle earlier in this run must not hear about this one starting.
  SB::whenBattleStarted = nullptr;
  // The callback runs when the battle is over, by which time this changer may be gone with its
  // scene. It therefore keeps the engine and looks up a changer through Of at that moment; the
  // engine has to outlive the callback.
  engine::Engine* owner = &engine();
  SB::whenBattleEnd = [owner, bossLeft, bossRight, charactorsLeft, charactorsRight,
                       whenBattleEndBackButton](StrategyResult result) {
    SceneChanger::Of(*owner).GoToStrategyBattleEnd(bossLeft, bossRight, charactorsLeft, charactorsRight, result,
                                                   whenBattleEndBackButton);
  };
  return ChangeTo(scene::StrategyBattle);
}

Status SceneChanger::GoToStrategyBattleOnline(Charactors rivalTeam, Charactors yourTeam, std::function<void()> whenLose,
                                              std::function<void()> whenBattleStarted,
                                              std::function<void(StrategyResult)> whenBattleWin) {
  // front() and begin() + 1 below need at least one character on each side. This and the other
  // checks come before the first write, so an error leaves the shared parameters as they were.
  if (rivalTeam.empty() || yourTeam.empty())
    return Error{"a gauntlet battle needs a boss on both sides: the rival team has " +
                 std::to_string(rivalTeam.size()) + " characters, yours " + std::to_string(yourTeam.size())};
  if (!Accept(scene::StrategyBattle)) return Error{"a scene change is already on its way"};
  auto profile = store::UserInfo::TryInstance();
  if (!profile) return Error{"the gauntlet's castle life cannot be read: " + profile.message()};
  SB::bossLeft = rivalTeam.front();
  // The first character is the boss and the rest take the field: a team of six gives a boss and
  // five, a team of one a boss and an empty field.
  SB::charactorsLeft.assign(rivalTeam.begin() + 1, rivalTeam.end());
  SB::bossRight = yourTeam.front();
  SB::charactorsRight.assign(yourTeam.begin() + 1, yourTeam.end());
  SB::timeLimit = 240;
  SB::rightCpuConsecutiveWins.reset();
  SB::castleLifeLeft = 8000;
  // The left castle has a fixed life, while the player's, on the right, comes from the profile.
  SB::castleLifeRight = (*profile)->strategyBattleOnlineData.GetYourTeamHitPoint();
  SB::whenBattleStarted = std::move(whenBattleStarted);
  SB::battleType = SB::BattleType::Online;
  SB::whenBattleEnd = [whenLose = std::move(whenLose), whenBattleWin = std::move(whenBattleWin)](StrategyResult r) {
    // The player's team is on the right, so a right win is the player's. Any other winner value
    // goes to whenLose, which is not given the result.
    if (r.winner() == SB::Winner::winnerRight) {
      if (whenBattleWin) whenBattleWin(r);
    } else if (whenLose) {
      whenLose();
    }
  };
  // The return value can be dropped: ChangeTo refuses only through Accept, which has passed above
  // with changing_ unchanged since.
  ChangeTo(scene::StrategyBattle);
  return {};
}

void SceneChanger::SetStrategyEnd(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts,
                                  Charactors rights, StrategyResult result) {
  SB::bossLeft = std::move(leftBoss);
  SB::bossRight = std::move(rightBoss);
  // The bosses are stored on their own, so a side that still includes its boss would show that
  // character twice.
  SB::charactorsLeft = WithoutBoss(std::move(lefts));
  SB::charactorsRight = WithoutBoss(std::move(rights));
  SB::battleResult = result;
}

bool SceneChanger::GoToStrategyBattleEnd(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts,
                                         Charactors rights, StrategyResult battleEnd,
                                         std::function<void()> whenBattleEndBackButton) {
  if (!Accept(scene::StrategyBattleEnd)) return false;
  SB::battleType = SB::BattleType::Offline;
  SetStrategyEnd(std::move(leftBoss), std::move(rightBoss), std::move(lefts), std::move(rights), battleEnd);
  SB::whenBattleEndBackButton = std::move(whenBattleEndBackButton);
  return ChangeTo(scene::StrategyBattleEnd);
}

bool SceneChanger::GoToStrategyBattleEndOnline(core::CharactorPtr rivalBoss, core::CharactorPtr yourBoss,
                                               Charactors rivals, Charactors yours, StrategyResult battleResult) {
  if (!Accept(scene::StrategyBattleEnd)) return false;
  SB::battleType = SB::BattleType::Online;
  SetStrategyEnd(std::move(rivalBoss), std::move(yourBoss), std::move(rivals), std::move(yours), battleResult);
  // An online end screen gets no back handler, and one left by an offline battle must not remain
  // set.
  SB::whenBattleEndBackButton = nullptr;
  return ChangeTo(scene::StrategyBattleEnd);
}

bool SceneChanger::GoToStrategyBattleOnlineTitle(std::function<void()> onBackButtonClick) {
  if (!Accept(scene::StrategyBattleOnlineTitle)) return false;
  SB::whenBattleEndBackButton = std::move(onBackButtonClick);
  return ChangeTo(scene::StrategyBattleOnlineTitle);
}

bool SceneChanger::GoToTheSameTitle() { return ChangeTo(scene::TheSameTitle); }
bool SceneChanger::GoToTheSameGame() { return ChangeTo(scene::TheSameGame); }

void SceneChanger::AddSceneLoading() {
  // An overlay that is already up is reused. If it cannot be loaded, the error is logged and the
  // scene change goes on without it.
  if (engine().scenes().IsLoaded(scene::Loading)) return;
  if (Status loaded = engine().scenes().Load(scene::Loading, engine::LoadMode::Additive); !loaded)
    engine::Log::Error("SceneChanger: no loading overlay: " + loaded.message());
}

void SceneChanger::UnLoadLoading() {
  if (engine().scenes().IsLoaded(scene::Loading)) (void)engine().scenes().Unload(scene::Loading);
}

void ShopManager::Back() {
  // Loads the scene directly, without the overlay or the changing_ check that SceneChanger
  // applies; on failure the error is just logged.
  if (Status loaded = engine().scenes().Load(backScene); !loaded)
    engine::Log::Error("ShopManager: cannot go back to \"" + backScene + "\": " + loaded.message());
}

}  // namespace doodle::shell
