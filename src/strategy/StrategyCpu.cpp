/*
 * Presses one side's buttons in place of a person. ElapsedTimeSecond collects time and runs Decide
 * when the interval is over; its steps handle an emergency, the current plan, the boss and the
 * boss's special move, in that order. Plan keeps its intention in _cpuNextAction between
 * decisions, so a chosen card or level-up can wait until it becomes pressable.
 */
#include "strategy/StrategyCpu.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "strategy/CharaForStrategy.h"
#include "strategy/StrategyPlayer.h"

namespace doodle::strategy {

namespace {

constexpr std::array<StrategyButton, 6> kNormalButtons{StrategyButton::LevelUp, StrategyButton::Card1,
                                                       StrategyButton::Card2,   StrategyButton::Card3,
                                                       StrategyButton::Card4,   StrategyButton::Card5};
constexpr std::array<StrategyButton, 6> kSummonButtons{StrategyButton::BossSortie, StrategyButton::Card1,
                                                       StrategyButton::Card2,      StrategyButton::Card3,
                                                       StrategyButton::Card4,      StrategyButton::Card5};
// The boss fires its special move at once when this little life is left.
constexpr int32_t kLastGaspHitPoint = 100;

}  // namespace

void StrategyCpu::ElapsedTimeSecond(float dt) {
  untilNextDecision_ -= dt;
  // A small slack so sixty frames of 1/60 s make one second despite rounding.
  if (untilNextDecision_ > 1e-4f) return;
  // Adding the interval instead of resetting it carries an overshoot into the next wait. One call
  // makes at most one decision, however large dt is.
  untilNextDecision_ += kDecisionSeconds;
  Decide();
}

void StrategyCpu::Decide() {
  Emergency();
  Plan();
  BossSortie();
  BossHissatsu();
}

void StrategyCpu::Emergency() {
  // Acts only at half life or less with at most two characters out. The first usable button wins,
  // so the boss comes before the cards.
  if (player_.GetRemainLifeRate() > 0.5f || player_.CharaInSortie().size() > 2) return;
  for (StrategyButton button : kSummonButtons)
    if (player_.IsUsable(button)) {
      player_.Press(button);
      return;
    }
}

void StrategyCpu::Plan() {
  switch (_cpuNextAction) {
    case cpuNextAction::sotie: {
      const StrategyButton card = CardButton(sotieCharaIndex);
      if (player_.IsPressable(card)) {
        player_.Press(card);
        _cpuNextAction = cpuNextAction::Invalid;
      } else if (player_.IsResourcePointMax()) {
        // The planned card can't be pressed although resources are full, so a random pressable
        // button is used instead. The plan stays and is tried again at the next decision.
        std::vector<StrategyButton> pressable;
        for (StrategyButton button : kNormalButtons)
          if (player_.IsPressable(button)) pressable.push_back(button);
        if (!pressable.empty())
          player_.Press(pressable[static_cast<size_t>(random_.Range(0, static_cast<int32_t>(pressable.size())))]);
      }
      return;
    }
    case cpuNextAction::waitLevelUp:
      if (player_.IsPressable(StrategyButton::LevelUp)) {
        player_.Press(StrategyButton::LevelUp);
        _cpuNextAction = cpuNextAction::Invalid;
      }
      return;
    case cpuNextAction::Invalid: {
      // Up to 4 wins a is at most 30, so r can't exceed 30 and the plan is always a card. With 10
      // wins a is 60 and draws above 30 choose the level-up; 18 wins reach the cap of 100.
      const int32_t a = std::min(5 * consecutiveWins_ + 10, 100);
      const int32_t r = random_.Range(0, std::max(a, 10));
      if (r <= 30 || player_.IsLevelMax()) {
        _cpuNextAction = cpuNextAction::sotie;
        sotieCharaIndex = random_.Range(0, kHandSize);
      } else {
        _cpuNextAction = cpuNextAction::waitLevelUp;
      }
      return;
    }
  }
  // Reached only with a value outside the three cases, since each of them returns.
  throw std::logic_error("そんなcpNextActionない:" + std::to_string(static_cast<int>(_cpuNextAction)));
}

void StrategyCpu::BossSortie() {
  const bool usable = player_.IsUsable(StrategyButton::BossSortie);
  if (bossSotieStandbyOk && usable) {
    if (bossSotieWaitTimeSeconds < 0) {
      player_.Press(StrategyButton::BossSortie);
      bossSotieStandbyOk = false;
    }
  } else if (usable) {
    bossSotieStandbyOk = true;
    bossSotieWaitTimeSeconds = static_cast<float>(random_.Range(0, 15));
  }
}

void StrategyCpu::BossHissatsu() {
  const bool usable = player_.IsUsable(StrategyButton::BossHissatsu);
  if (bossHissatsuStandbyOk && usable) {
    if (bossHissatsuWaitTimeSeconds < 0) {
      player_.Press(StrategyButton::BossHissatsu);
      bossHissatsuStandbyOk = false;
    } else if (const CharaForStrategy* boss = player_.BossUnit();
               boss && boss->GetCharactor()->hitPoint <= kLastGaspHitPoint) {
      player_.Press(StrategyButton::BossHissatsu);
    }
  } else if (usable) {
    bossHissatsuStandbyOk = true;
    bossHissatsuWaitTimeSeconds = static_cast<float>(random_.Range(0, 2));
  }
}

}  // namespace doodle::strategy
