#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Result.h"
#include "strategy/CharaForStrategy.h"
#include "strategy/Damageable.h"
#include "strategy/StrategyPlayer.h"
#include "strategy/StrategyPresenter.h"
#include "strategy/StrategyTimer.h"
#include "strategy/StrategyTypes.h"

namespace doodle::strategy {

// Who fights, how long and with what: what the scene reads from its parameters, and what the
// gauntlet passes (its carried castle life, the CPU's strength).
struct StrategyBattleDef {
  std::vector<core::CharactorPtr> charactorsLeft;
  std::vector<core::CharactorPtr> charactorsRight;
  core::CharactorPtr bossLeft;
  core::CharactorPtr bossRight;
  int32_t castleLifeLeft = 8000;
  int32_t castleLifeRight = 8000;
  int32_t timeLimit = 240;
  bool cpuLeft = false;
  bool cpuRight = false;
  // The gauntlet's consecutive wins the CPU plans with.
  int32_t cpuConsecutiveWins = 0;
  core::LANGUAGE language = core::LANGUAGE::JAPANESE;
  UnitDef unit;
  UnitDef boss{{0.8f, 0.8f}, 2.0f, 6.0f, {0, 8, -5}, 0.35f, 0.4f, 4.8f};
};

enum class Winner { Invalid = 0, winnerLeft = 1, winnerRight = 2 };

struct StrategyBattleResult {
  Winner winner = Winner::Invalid;
  // The right side's castle life: the player's side in a gauntlet battle.
  int32_t yourRemainLife = 0;
  std::array<int32_t, 2> lives{};
  int32_t heatUps = 0;
  std::array<int32_t, 2> summoned{};
  std::array<int32_t, 2> levels{};
  int64_t frames = 0;
  double seconds = 0;
};

// A projectile in flight.
struct Hissatsu {
  uint64_t serial = 0;
  engine::BodyId body;
  Side side = Side::Left;
  core::CharactorPtr _charactor;
  float hue = 0;
  float age = 0;
  float radius = 0;
  bool spent = false;
};

// The match: both sides, the castles, the field's physics, the timer with its heat-ups, the end
// and the result. It never draws; it runs in fixed frames of 1/60 s, so a battle comes out the
// same on screen, headless and at any game speed.
class StrategyBattle {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr int kResultDelayFrames = 4 * 60;
  static constexpr int32_t kHeatUpSeconds = 60;
  static constexpr float kTempoUp = 1.2f;
  static constexpr int kCountDowns = 4;
  static constexpr size_t kMaxMembers = 5;

  // Both teams of one to five members, both bosses, every record fit to fight, lives and time above 0.
  static Status CheckDef(const StrategyBattleDef& def);

  // Throws std::invalid_argument when CheckDef fails.
  StrategyBattle(StrategyBattleDef def, StrategyPresenter& presenter,
                 engine::Random& random = engine::Random::Global());
  ~StrategyBattle();
  StrategyBattle(const StrategyBattle&) = delete;
  StrategyBattle& operator=(const StrategyBattle&) = delete;

  // The battle's start: the clock, the first countdown, the music.
  void Start();
  // One frame of 1/60 s.
  void Tick();
  // Whole frames for the time given (the game speed multiplies it); the rest waits.
  int Advance(float dt);

  bool IsBattleEnd() const { return _isBattleEnd; }
  // The result exists from the end frame on; it is handed out 4 s later.
  const std::optional<StrategyBattleResult>& Result() const { return result_; }
  bool IsResultDue() const { return result_.has_value() && afterEndFrames_ >= kResultDelayFrames; }

  StrategyPlayer& Player(Side side) { return side == Side::Left ? *left_ : *right_; }
  const StrategyPlayer& Player(Side side) const { return side == Side::Left ? *left_ : *right_; }
  StrategyPlayer& Left() { return *left_; }
  StrategyPlayer& Right() { return *right_; }
  const StrategyTimer& Timer() const { return timer_; }
  int32_t HeatUps() const { return heatUps_; }
  float MusicPitch() const { return pitch_; }
  int64_t Frames() const { return frames_; }
  const std::vector<std::unique_ptr<CharaForStrategy>>& Units() const { return units_; }
  const std::vector<Hissatsu>& Shots() const { return shots_; }
  engine::PhysicsWorld& World() { return world_; }
  const engine::PhysicsWorld& World() const { return world_; }
  core::LANGUAGE Language() const { return def_.language; }
  const StrategyBattleDef& Def() const { return def_; }

  // A hash of everything the rules keep: equal hashes, equal battles.
  uint64_t StateHash() const;

  // For units and sides.
  engine::Random& Rand() { return random_; }
  StrategyPresenter& Presenter() { return presenter_; }
  const Damageable* DamageableOf(Entity entity) const;
  bool Exists(Entity entity) const { return DamageableOf(entity) != nullptr; }
  CharaForStrategy* FindUnit(uint64_t serial) const;
  CharaForStrategy& SpawnUnit(Side side, bool boss, engine::Vec2 at);
  void FireShot(const CharaForStrategy& unit);
  void DestroyUnit(CharaForStrategy& unit);

 private:
  struct CountDown {
    int next = 0;
    int index = 0;
    bool running = false;
  };

  void BuildField();
  void OnContact(const engine::Contact& contact);
  void TimeUp();
  void EndBattle();
  void StartCountDown();
  void StepCountDown();
  void AgeShots();
  void Sweep();

  StrategyBattleDef def_;
  StrategyPresenter& presenter_;
  engine::Random& random_;
  engine::PhysicsWorld world_;
  std::unique_ptr<StrategyPlayer> left_;
  std::unique_ptr<StrategyPlayer> right_;
  std::array<Damageable, 2> castles_;
  std::array<engine::BodyId, 2> castleBodies_;
  engine::BodyId groundBody_;
  StrategyTimer timer_;
  CountDown countDown_;
  std::vector<std::unique_ptr<CharaForStrategy>> units_;
  std::unordered_map<uint64_t, CharaForStrategy*> unitBySerial_;
  std::vector<Hissatsu> shots_;
  uint64_t nextSerial_ = 1;
  bool started_ = false;
  bool _isBattleEnd = false;
  bool sweepNeeded_ = false;
  int32_t heatUps_ = 0;
  float pitch_ = 1;
  int64_t frames_ = 0;
  int afterEndFrames_ = 0;
  float accumulator_ = 0;
  std::optional<StrategyBattleResult> result_;
};

}  // namespace doodle::strategy
