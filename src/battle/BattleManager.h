#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattlePresentation.h"
#include "battle/rules/BattleRules.h"
#include "battle/rules/BattleServices.h"
#include "battle/rules/DuelAftermath.h"
#include "core/Charactor.h"
#include "core/Const.h"
#include "core/Language.h"
#include "engine/Behaviour.h"
#include "engine/Random.h"
#include "shell/InterstitialAd.h"
#include "shell/RewardedAd.h"

namespace doodle::engine::ui {
class Button;
class Text;
}  // namespace doodle::engine::ui

namespace doodle::battle {

// What the battle scene fights: the scene flow's Battle block. Empty charactors mean the scene
// was opened directly: sample kinds 1 and 2 at 1500 fight a local duel.
struct BattleSceneParams {
  core::Const::BattleType battleType = core::Const::BattleType::VsLocal;
  std::vector<core::CharactorPtr> charactors;
  std::vector<int32_t> rates;
  // Invalid: the display language.
  core::LANGUAGE language = core::LANGUAGE::Invalid;
  // A replayed duel: the rules start from this seed, and nothing is rated, paid or advertised.
  std::optional<int32_t> replaySeed;
};

// Where the scene goes and what it uses outside itself. Empty entries fall back: the store and the
// profile for services, no advertisements, the "Title" scene.
struct BattleSceneHooks {
  std::function<void()> goToTitle;
  std::function<void(std::vector<core::CharactorPtr> charactersInRankOrder)> goToBattleResult;
  std::shared_ptr<BattleServices> services;
  std::shared_ptr<shell::RewardedAd> rewarded;
  std::shared_ptr<shell::InterstitialAd> interstitial;
  // The rules' generator; the global one unless a test brings its own.
  engine::Random* rulesRandom = nullptr;
  // Seeds the presentation's own generator (cameras, sky, music).
  int32_t presentationSeed = 0;
  // Seeds the rules' generator when a duel starts, so it can be shared as a replay; unset leaves
  // the generator as it stands (tests seed it themselves).
  std::optional<int32_t> rulesSeed;
  // Puts a replay code on the clipboard; unset hides "Share replay".
  std::function<Status(const std::string& code)> copyToClipboard;
};

// The scene objects the controller drives.
struct BattleSceneObjects {
  engine::ui::Text* remainRoundCountText = nullptr;
  engine::ui::Text* jikkyo = nullptr;
  engine::ui::Text* player01RateText = nullptr;
  engine::ui::Text* player02RateText = nullptr;
  // Where each rating ends up ("1500 → 1600"), and the coins the duel paid.
  engine::ui::Text* player01NewRateText = nullptr;
  engine::ui::Text* player02NewRateText = nullptr;
  engine::ui::Text* coinsEarnedText = nullptr;
  engine::ui::Text* victoryText = nullptr;
  engine::ui::Text* remainInterstitialAdStartTimeSecond = nullptr;
  engine::Node* remainInterstitialAdStartDisp = nullptr;
  engine::ui::Button* rewardvideoButton = nullptr;
  engine::Node* moreCoin = nullptr;
  engine::Node* DispWhenBattleEnd = nullptr;
  engine::ui::Button* toTitleButton = nullptr;
  engine::ui::Button* shareReplayButton = nullptr;
  engine::ui::Text* shareReplayText = nullptr;
  // Shown before the battle royale's result when the rounds ran out.
  engine::Node* timeUp = nullptr;
  BattlePresentation::Def presentation;
};

// The battle scene's controller: runs the rules' fight on the stage, then the duel's aftermath
// (rates, coins, reward video, interstitial) or the battle royale's way to its result screen.
class BattleManager : public engine::Behaviour {
 public:
  // The battle royale's last blow (or "Time up!") stays this long before the result screen.
  static constexpr float kRoyaleEndSeconds = 1.5f;

  BattleManager(BattleSceneParams params, BattleSceneHooks hooks, BattleSceneObjects objects);
  ~BattleManager() override;

  void ToTitle();
  void ClickRewardVideo();
  // Copies the finished duel's replay code; false when there is none to copy.
  bool ShareReplay();

  // Null until the scene has started (and for a battle that could not be set up).
  BattleRules* Rules() const { return rules_.get(); }
  BattlePresentation& Presentation() { return presentation_; }
  const DuelAftermath* Aftermath() const { return aftermath_.get(); }
  engine::Random& PresentationRandom() { return presentationRandom_; }
  const BattleSceneParams& Params() const { return params_; }
  // Why the battle could not start, when it could not.
  const std::string& SetupError() const { return setupError_; }
  // The seed the duel's rules started from, when the scene chose or was given one.
  std::optional<int32_t> RulesSeed() const { return rulesSeed_; }
  bool IsReplay() const { return params_.replaySeed.has_value(); }
  // The finished duel as a replay code; empty before the end or when it cannot be replayed.
  const std::string& ReplayCode() const { return replayCode_; }

  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  void ShowDuelEnd(const DuelResult& result);
  void ShowRoyaleEnd(float dt);
  void OfferReplay();
  void RefreshAftermathObjects();

  BattleSceneParams params_;
  BattleSceneHooks hooks_;
  BattleSceneObjects objects_;
  engine::Random presentationRandom_;
  BattlePresentation presentation_;
  std::unique_ptr<BattleRules> rules_;
  std::unique_ptr<DuelAftermath> aftermath_;
  std::optional<RoyaleResult> royaleResult_;
  float royaleEndSeconds_ = 0;
  bool resultHandedOver_ = false;
  std::string setupError_;
  std::optional<int32_t> rulesSeed_;
  std::string replayCode_;
};

}  // namespace doodle::battle
