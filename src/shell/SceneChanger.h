#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Result.h"
#include "engine/SceneManager.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaDetailInterface.h"
#include "shell/ShareAllScenes.h"

namespace doodle::shell {

// The scene flow: fills the next scene's parameter block and changes scene behind the loading
// overlay. Every operation returns at once; the scene changes a few frames later. While a change
// is on its way, further requests are ignored (a double press must not pay or load twice), and
// the operations say so by returning false.
class SceneChanger : public engine::Behaviour {
 public:
  using Charactors = std::vector<core::CharactorPtr>;
  using StrategyResult = ShareAllScenes::StrategyBattle::BattleResult;

  // The changer of the loaded scenes; scenes built without one get one on their root.
  static SceneChanger& Of(engine::Engine& engine);
  static SceneChanger& AddTo(engine::Node& root);
  // The load behind the overlay, for its progress bar; null when none runs.
  static std::shared_ptr<const engine::AsyncOperation> CurrentLoad() { return currentLoad_.lock(); }

  bool IsChanging() const { return changing_; }

  bool GoToTitle();
  bool GoToCharaChoose(std::shared_ptr<CharaChooseInterface> charaChoose);
  bool AddSceneCharaDetail(std::shared_ptr<CharaDetailInterface> charaDetail);
  void UnloadSceneCharaDetail();
  bool GoToPaint(std::function<void(core::CharactorPtr)> whenCharaCreated, std::function<void()> whenBack = {});
  bool GoToBattleLocalSelect();
  bool GoToBattleRoyalCharaSelect();
  bool GoToBattleRoyalCharaSelect(Charactors charactors);
  // Stores the pending battle in the profile and saves it before leaving.
  bool GoToBattleStandBy(core::Const::BattleType battleType, Charactors charactors, std::vector<int32_t> rates);
  bool GoToBattle(core::Const::BattleType battleType, Charactors charactors, std::vector<int32_t> rates);
  // A duel played again from its seed: the same fight, with no rating, coins or advertisements.
  bool GoToBattleReplay(core::Const::BattleType battleType, Charactors charactors, std::vector<int32_t> rates,
                        int32_t seed);
  bool GoToBattleResult(Charactors charactersInRankOrder);
  bool GoToBattleOnlineSelect();
  bool GoToBattleOnlineEntry();
  bool GoToBattleOnlineEntry(core::CharactorPtr charactor);
  // rightCpu: the computer plays 2P at this strength (consecutive wins); none for two people.
  bool GoToStrategyBattleSelectManager(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts,
                                       Charactors rights, std::function<void()> onBackButton,
                                       std::optional<int32_t> rightCpu = std::nullopt);
  bool GoToStrategyBattleSelectManager(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts,
                                       Charactors rights);
  bool GoToStrategyBattle(Charactors charactorsLeft, core::CharactorPtr bossLeft, Charactors charactorsRight,
                          core::CharactorPtr bossRight, int timeLimit, int castleLife,
                          std::function<void()> whenBattleEndBackButton,
                          std::optional<int32_t> rightCpu = std::nullopt);
  // Both teams need their boss first; an empty team is refused before anything changes.
  Status GoToStrategyBattleOnline(Charactors rivalTeam, Charactors yourTeam, std::function<void()> whenLose,
                                  std::function<void()> whenBattleStarted,
                                  std::function<void(StrategyResult)> whenBattleWin);
  bool GoToStrategyBattleEnd(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts,
                             Charactors rights, StrategyResult battleEnd,
                             std::function<void()> whenBattleEndBackButton);
  bool GoToStrategyBattleEndOnline(core::CharactorPtr rivalBoss, core::CharactorPtr yourBoss, Charactors rivals,
                                   Charactors yours, StrategyResult battleResult);
  bool GoToStrategyBattleOnlineTitle(std::function<void()> onBackButtonClick);
  bool GoToTheSameTitle();
  bool GoToTheSameGame();
  void AddSceneLoading();
  void UnLoadLoading();

  // Any scene by name behind the overlay (the screens above use it).
  bool ChangeTo(std::string_view sceneName);

  static constexpr int kLoadingSortOrder = 900;

 private:
  bool Accept(std::string_view what);
  engine::Sequence ChangeScene(std::string target);
  engine::Sequence OpenDetail();
  void SetStrategyEnd(core::CharactorPtr leftBoss, core::CharactorPtr rightBoss, Charactors lefts, Charactors rights,
                      StrategyResult result);

  bool changing_ = false;
  static inline std::weak_ptr<const engine::AsyncOperation> currentLoad_;
};

// Loads its back scene directly, without the overlay.
class ShopManager : public engine::Behaviour {
 public:
  static inline std::string backScene = "Title";
  void Back();
};

}  // namespace doodle::shell
