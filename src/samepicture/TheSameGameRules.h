#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Random.h"
#include "engine/Result.h"
#include "samepicture/TheSameBattle.h"
#include "samepicture/TheSameDeal.h"
#include "samepicture/Timer.h"

namespace doodle::samepicture {

// What the board tells whoever shows it, beside the battle's own requests. The displays read the
// rules' state each frame; these are the moments that play a sound or start an animation.
class TheSameGamePresenter : public TheSameBattlePresenter {
 public:
  virtual void OnDeal() {}
  virtual void OnAtari(int /*area*/, const core::CharactorPtr&) {}
  virtual void OnHazure(int /*area*/, const core::CharactorPtr&) {}
  // 11 … 1 as the collecting time runs out.
  virtual void OnCountDown(int /*number*/) {}
  virtual void OnCollectingEnd() {}
  virtual void OnBattleStart() {}
  virtual void OnResult(int /*winner*/) {}
};

class HeadlessGamePresenter final : public TheSameGamePresenter {
 public:
  void PlayAttack(size_t, size_t, bool, core::Continuation onStrike) override { onStrike(); }
  void PlayDamage(size_t, size_t, int32_t, bool, core::Continuation onEnd) override { onEnd(); }
  void OnAreaLost(int) override {}
  void OnBattleEnd(int) override {}
};

// The same-picture game from the opening countdown to the result: the collecting timer, the
// deals, the matching rule and its miss lock, then the battle. It never draws; Step(dt) is one
// frame and Tap is a press on a picture.
class TheSameGameRules {
 public:
  static constexpr float GAME_LIMIT_SECOND = 30.0f;
  static constexpr int MAX_WIN_COUNT = 5;
  static constexpr int ALL_CHARA_COUNT = PLAYER_AREA_COUNT * (CHARA_COUNT_PER_PLAYER_AREA + MAX_WIN_COUNT);
  static constexpr float HAZURE_WAIT = 5.0f;
  static constexpr float kAtariShowSeconds = 3.0f;
  static constexpr float kNextBattleSeconds = 3.0f;
  static constexpr float kBattleIntroSeconds = 1.0f;
  static constexpr int kFirstCountDown = 11;

  enum class Phase : uint8_t { Opening, Collecting, NextBattle, BattleIntro, Battle, Result };
  enum class Overlay : uint8_t { None, Atari, Hazure, OthersAtari };
  enum class CountDownPart : uint8_t { Hidden, CountDown, NextBattle };
  enum class AreaResult : uint8_t { None, Win, Lose };
  enum class TapOutcome : uint8_t { Ignored, Atari, Hazure };

  struct Area {
    std::vector<DealtPicture> pictures;
    bool paused = true;
    Overlay overlay = Overlay::None;
    core::CharactorPtr overlayCharactor;
    float lockRemaining = 0;
    std::vector<core::CharactorPtr> won;
    // The countdown display shows itself with the first number and stays until the battle.
    bool countDownActive = false;
    CountDownPart countDownPart = CountDownPart::Hidden;
    std::string countDownText;
    AreaResult result = AreaResult::None;
  };

  struct Options {
    // Deals, hits and damage: the game's one generator.
    engine::Random* random = &engine::Random::Global();
    // The shuffles the game keeps off that generator (battle targets).
    engine::Random* shuffle = nullptr;
    float openingSeconds = 3.5f;
  };

  // The pool must hold kMinDistinctIds different ids (TheSamePool::CheckPlayable); repeats are
  // dropped. Throws std::invalid_argument otherwise.
  TheSameGameRules(std::vector<core::CharactorPtr> pool, TheSameGamePresenter& presenter, Options options);
  TheSameGameRules(const TheSameGameRules&) = delete;
  TheSameGameRules& operator=(const TheSameGameRules&) = delete;

  void Step(float dt);
  // A press on picture `slot` of `area`; ignored while the area is paused or the board is over.
  TapOutcome Tap(int area, int slot);

  Phase GetPhase() const { return phase_; }
  const Area& GetArea(int area) const { return areas_.at(static_cast<size_t>(area)); }
  const Timer& GetTimer() const { return timer_; }
  float OpeningRemaining() const { return openingRemaining_; }
  const std::vector<core::CharactorPtr>& Pool() const { return pool_; }
  int RoundCount() const { return roundCount_; }
  // Present from the battle phase on.
  const TheSameBattle* Battle() const { return battle_.get(); }
  int Winner() const { return winner_; }
  // The end condition of the collecting phase held: the board takes no more taps or deals.
  bool IsCollectingOver() const { return collectingOver_; }

 private:
  void BeginCollecting();
  void DealNext();
  void ClearOverlay(Area& area);
  void PauseAll();
  void Atari(int winner);
  void Hazure(int area, const core::CharactorPtr& charactor);
  void StepLocks(float dt);
  bool AnyWon() const;
  void EndCollecting();
  void StartBattle();
  void ShowResult();

  TheSameGamePresenter& presenter_;
  engine::Random& random_;
  engine::Random* shuffle_;
  std::vector<core::CharactorPtr> pool_;
  std::array<Area, PLAYER_AREA_COUNT> areas_;
  Timer timer_;
  std::unique_ptr<TheSameBattle> battle_;

  Phase phase_ = Phase::Opening;
  float openingRemaining_;
  core::CharactorPtr currentAtari_;
  float atariRemaining_ = 0;
  float phaseRemaining_ = 0;
  bool collectingOver_ = false;
  int roundCount_ = 0;
  int winner_ = -1;
};

}  // namespace doodle::samepicture
