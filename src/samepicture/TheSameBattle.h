#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Charactor.h"
#include "core/Continuation.h"
#include "engine/Random.h"
#include "samepicture/TheSameDeal.h"

namespace doodle::samepicture {

// One fighter: a won character's record itself, so two fighters of one record share its hit
// points and its growth.
struct Fighter {
  core::CharactorPtr charactor;
  int area = 0;
  int32_t actionPoint = 0;
  bool alive = true;
};

// What the battle asks of whoever shows it. Headless, every continuation runs at once.
class TheSameBattlePresenter {
 public:
  virtual ~TheSameBattlePresenter() = default;
  // A landed attack up to the moment its damage counts (flourish, special-move bubble, lunge, the
  // target's knock-back and wait), then onStrike.
  virtual void PlayAttack(size_t attacker, size_t target, bool isHissatsu, core::Continuation onStrike) = 0;
  // The damage is off the target's hit points: its meter, then its return or its knock-out, then onEnd.
  virtual void PlayDamage(size_t attacker, size_t target, int32_t damage, bool destroyed, core::Continuation onEnd) = 0;
  virtual void OnAreaLost(int area) = 0;
  // winner: the area left, or -1 when no area had a fighter.
  virtual void OnBattleEnd(int winner) = 0;
};

class HeadlessBattlePresenter final : public TheSameBattlePresenter {
 public:
  void PlayAttack(size_t, size_t, bool, core::Continuation onStrike) override { onStrike(); }
  void PlayDamage(size_t, size_t, int32_t, bool, core::Continuation onEnd) override { onEnd(); }
  void OnAreaLost(int) override {}
  void OnBattleEnd(int) override {}
};

// The automatic battle, area against area. Every round charges each fighter by its speed and
// grows its attacks; the charged ones attack in order of action points, each a random fighter of
// another area. Steps run from a loop, never nested, however many attacks miss in a row; a battle
// that no fighter can finish (nobody fast enough, every attack missing) ends at kMaxBattleRounds,
// won by the area keeping the largest share of its hit points.
class TheSameBattle {
 public:
  static constexpr int32_t ACTION_THRESHOLD = 100;
  static constexpr int32_t kGrowthPerRound = 10;
  static constexpr int32_t kMaxBattleRounds = 10000;

  struct Options {
    // Hit, special-move and damage draws.
    engine::Random* random = &engine::Random::Global();
    // Target picks, which the rules keep off the main generator.
    engine::Random* shuffle = nullptr;
  };

  using Areas = std::array<std::vector<core::CharactorPtr>, PLAYER_AREA_COUNT>;

  // `areas` hold each area's won characters in the order won; null entries are skipped.
  TheSameBattle(const Areas& areas, TheSameBattlePresenter& presenter, Options options);
  TheSameBattle(const TheSameBattle&) = delete;
  TheSameBattle& operator=(const TheSameBattle&) = delete;

  // Areas without fighters are out at once.
  void Start();
  // The first round; later rounds follow by themselves.
  void Begin();

  bool IsBattleEnd() const { return finished_; }
  int Winner() const { return winner_; }
  bool EndedByBound() const { return endedByBound_; }
  bool IsArrive(int area) const;
  int32_t RoundCount() const { return rounds_; }
  int32_t AttackCount() const { return attacks_; }
  const std::vector<Fighter>& Fighters() const { return fighters_; }

  // The hit test: v, a, b drawn in that order.
  static bool Lands(float v, int32_t a, int32_t b, const core::Charactor& attacker, const core::Charactor& target);
  static int32_t NormalDamage(float r1, float r2, int32_t attackPoint, int32_t diffencePoint);
  static int32_t HissatsuDamage(float r3, int32_t hissatsuAttackPoint);

 private:
  enum class Step : uint8_t { None, Round, NextAttack, Strike, AfterAttack };

  void Continue(Step step);
  void Execute(Step step);
  void Round();
  void NextAttack();
  void Strike();
  void AfterAttack();
  void MarkLostAreas();
  void Finish(int winner);
  void FinishByBound();
  int LivingAreaCount() const;

  TheSameBattlePresenter& presenter_;
  engine::Random& random_;
  engine::Random& shuffle_;
  engine::Random ownShuffle_;
  std::vector<Fighter> fighters_;
  std::array<bool, PLAYER_AREA_COUNT> lost_{};

  std::vector<size_t> attackers_;
  size_t attacker_ = 0;
  size_t target_ = 0;
  bool isHissatsu_ = false;
  bool targetDestroyed_ = false;

  int32_t rounds_ = 0;
  int32_t attacks_ = 0;
  bool started_ = false;
  bool finished_ = false;
  bool endedByBound_ = false;
  int winner_ = -1;

  Step queued_ = Step::None;
  bool running_ = false;
};

}  // namespace doodle::samepicture
