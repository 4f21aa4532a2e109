#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Continuation.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Result.h"
#include "samepicture/BattleCharactor.h"
#include "samepicture/PlayerArea.h"
#include "samepicture/TheSameGameRules.h"
#include "samepicture/TheSameInput.h"

namespace doodle::samepicture {

// Where the game's characters come from and where it leads. Empty entries fall back to the
// stores, the scene flow and the global generator.
struct TheSameGameHooks {
  // The fetched online characters (copies).
  std::function<std::vector<core::CharactorPtr>()> onlineCharas;
  std::function<Result<std::vector<core::CharactorPtr>>()> localCharas;
  // Shows an interstitial and goes back to the same-picture title.
  std::function<void()> goToTheSameTitle;
  engine::Random* rulesRandom = nullptr;
  // Seeds the shuffles kept off the rules' generator (own characters, battle targets).
  int32_t shuffleSeed = 0;
  float openingSeconds = 3.5f;
};

// The scene objects the controller drives.
struct TheSameGameObjects {
  std::array<PlayerArea*, PLAYER_AREA_COUNT> playerAreas{};
  engine::Node* timerFill = nullptr;
  // Said on the empty strip while the clock is out and nobody has won yet.
  engine::Node* overtime = nullptr;
  engine::Node* opening = nullptr;
  engine::ui::Text* openingText = nullptr;
  engine::Node* cannotStart = nullptr;
  engine::ui::Text* cannotStartText = nullptr;
  engine::Node* effects = nullptr;
  // Esc or the strip's button: everything stops until the players keep playing or leave.
  engine::Node* pauseButton = nullptr;
  engine::Node* paused = nullptr;
};

// The same-picture game's controller: builds the pool, runs the rules, routes every device's
// presses to them in the order they happened, and plays the battle on the areas' fighters.
class TheSameGameManager : public engine::Behaviour, private TheSameGamePresenter {
 public:
  static constexpr float kBackToTitleSeconds = 4;

  TheSameGameManager(TheSameGameHooks hooks, TheSameGameObjects objects);

  void Start() override;
  void Update(float dt) override;

  void GoToTheSameTitle();
  void Pause();
  void KeepPlaying();
  bool IsPaused() const { return objects_.paused && objects_.paused->activeSelf(); }
  // Null when the pool could not hold a game; SetupError says why.
  const TheSameGameRules* Rules() const { return rules_.get(); }
  const std::string& SetupError() const { return setupError_; }
  const std::vector<core::CharactorPtr>& AllCharactors() const { return allCharactors_; }
  const TheSameInput& Devices() const { return input_; }

 private:
  void BuildPool();
  void RefreshDeviceLabels();
  void HandlePresses();
  void Show();
  void CreateFighters();
  BattleCharactor* FighterAt(size_t index) const;
  void Defer(core::Continuation next) { deferred_.push_back(std::move(next)); }

  // TheSameGamePresenter
  void PlayAttack(size_t attacker, size_t target, bool isHissatsu, core::Continuation onStrike) override;
  void PlayDamage(size_t attacker, size_t target, int32_t damage, bool destroyed, core::Continuation onEnd) override;
  void OnAreaLost(int) override {}
  void OnBattleEnd(int) override {}
  void OnAtari(int area, const core::CharactorPtr& charactor) override;
  void OnHazure(int area, const core::CharactorPtr& charactor) override;
  void OnCountDown(int number) override;
  void OnBattleStart() override;
  void OnResult(int winner) override;

  TheSameGameHooks hooks_;
  TheSameGameObjects objects_;
  engine::Random shuffle_;
  std::vector<core::CharactorPtr> allCharactors_;
  std::unique_ptr<TheSameGameRules> rules_;
  std::string setupError_;
  TheSameInput input_;
  std::vector<engine::NodeRef> fighters_;
  std::vector<core::Continuation> deferred_;
  float backToTitleIn_ = -1;
  bool leaving_ = false;
  bool resultFocused_ = false;
};

}  // namespace doodle::samepicture
