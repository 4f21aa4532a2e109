#pragma once

#include <cstdint>

#include "engine/Random.h"

namespace doodle::strategy {

class StrategyPlayer;

// The computer on one side: decides once a second and presses the side's buttons like a person.
// It plans with the gauntlet's consecutive wins: the more, the more often it levels up first.
class StrategyCpu {
 public:
  enum class cpuNextAction { Invalid = 0, waitLevelUp = 1, sotie = 2 };
  static constexpr float kDecisionSeconds = 1;

  StrategyCpu(StrategyPlayer& player, engine::Random& random, int32_t consecutiveWins)
      : player_(player), random_(random), consecutiveWins_(consecutiveWins) {}

  // The timed sequence: a decision at once, then one after every second.
  void ElapsedTimeSecond(float dt);
  // The side's frame update counts both waits down.
  void DecreaseWaits(float dt) {
    bossSotieWaitTimeSeconds -= dt;
    bossHissatsuWaitTimeSeconds -= dt;
  }
  void Decide();

  cpuNextAction NextAction() const { return _cpuNextAction; }
  int32_t SotieCharaIndex() const { return sotieCharaIndex; }
  int32_t ConsecutiveWins() const { return consecutiveWins_; }

 private:
  void Emergency();
  void Plan();
  void BossSortie();
  void BossHissatsu();

  StrategyPlayer& player_;
  engine::Random& random_;
  int32_t consecutiveWins_;
  float untilNextDecision_ = 0;
  cpuNextAction _cpuNextAction = cpuNextAction::Invalid;
  int32_t sotieCharaIndex = 0;
  bool bossSotieStandbyOk = false;
  float bossSotieWaitTimeSeconds = 0;
  bool bossHissatsuStandbyOk = false;
  float bossHissatsuWaitTimeSeconds = 0;
};

}  // namespace doodle::strategy
