#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/Charactor.h"
#include "engine/Geometry.h"
#include "strategy/BossButton.h"
#include "strategy/CharactorAtHands.h"
#include "strategy/StrategyButton.h"
#include "strategy/StrategyCpu.h"
#include "strategy/StrategyTypes.h"

namespace doodle::strategy {

class StrategyBattle;
class CharaForStrategy;

struct ResourcePointRegulations {
  float IncreasePerSeconds = 0;
  int32_t MaxResoucePoint = 0;
  int32_t NeedsForNextLevel = 0;
};

// One side: castle life, resources and level, the hand, the boss panel, morale and the units it
// has on the field. A person and the CPU play it through Press, which checks each button's rule.
class StrategyPlayer {
 public:
  static constexpr int32_t kMaxLevel = 8;
  static constexpr int32_t kNoNextLevel = std::numeric_limits<int32_t>::max();
  // More units than this on the field block the hand for touches (the CPU is not held back).
  static constexpr size_t kSotieLimit = 50;
  static constexpr std::array<ResourcePointRegulations, 9> _resourcePointRegulations{{
      {0, 0, 0},
      {18.5f, 200, 100},
      {22.2f, 400, 200},
      {26.7f, 600, 300},
      {32, 800, 400},
      {38.4f, 1000, 500},
      {46.8f, 1200, 600},
      {56, 1400, 700},
      {67, 1600, kNoNextLevel},
  }};

  struct InitDef {
    std::vector<core::CharactorPtr> charactorsAtHands;
    Side side = Side::Left;
    core::CharactorPtr boss;
    int32_t castleLife = 8000;
    std::function<float()> getOpponentShiki;
    std::function<void(float)> addOpponentShiki;
    bool isCpuPlay = false;
    int32_t cpuConsecutiveWins = 0;
  };

  explicit StrategyPlayer(StrategyBattle& battle);
  ~StrategyPlayer();
  StrategyPlayer(const StrategyPlayer&) = delete;
  StrategyPlayer& operator=(const StrategyPlayer&) = delete;

  void Init(InitDef def);
  void ElapsedTimeSecond(float elapsedTimeSecond);
  // The CPU's timed sequence; nothing for a side a person plays.
  void RunCpu(float dt);

  int32_t GetLife() const { return _life; }
  int32_t GetMaxLife() const { return _maxLife; }
  float GetRemainLifeRate() const;
  void DeleteLife(int32_t value);
  bool IsDead() const { return _life <= 0; }

  float GetShiki() const { return _myShiki; }
  void AddShiki(float addValue) { _myShiki += addValue; }
  float Lead() const;
  void HeatUp();
  float HeatUpRate() const { return _heatUpRate; }

  void Sotie(const core::CharactorPtr& charactor);
  void LevelUp();

  // Whether the button's own rule holds now.
  bool IsPressable(StrategyButton button) const;
  // Pressable and shown (the boss's special move only while the boss is out).
  bool IsUsable(StrategyButton button) const { return IsPressable(button); }
  // What a press does, whoever presses: re-checks the rule, true when something happened.
  bool Press(StrategyButton button);
  // A key or a touch: refused on a side the CPU plays, and the hand while the field is full.
  bool PressByPerson(StrategyButton button);

  static const ResourcePointRegulations& GetResourcePointRegulations(int32_t level);
  const ResourcePointRegulations& ResourcePointRegulationsNowLevel() const {
    return GetResourcePointRegulations(_level);
  }
  bool IsResourcePointMax() const;
  float ResourcePoint() const { return _resourcePoint; }
  int32_t Level() const { return _level; }
  int32_t NextResources() const { return ResourcePointRegulationsNowLevel().NeedsForNextLevel; }
  bool IsLevelMax() const { return NextResources() == kNoNextLevel; }
  Side GetSide() const { return _side; }
  bool IsCpuPlay() const { return _isCpuPlay; }
  bool IsSotieLimitOver() const { return charaInSortie.size() > kSotieLimit; }
  const std::array<CharactorAtHands, kHandSize>& Cards() const { return CharactorsAtHandses; }
  const BossButton& GetBossButton() const { return BossButton_; }
  const std::vector<CharaForStrategy*>& CharaInSortie() const { return charaInSortie; }
  CharaForStrategy* BossUnit() const { return _boss; }
  const StrategyCpu* Cpu() const { return cpu_.get(); }
  int32_t SummonedCount() const { return summoned_; }
  // Presses that did something, per button: the screen squashes a button the CPU pressed.
  int32_t PressCount(StrategyButton button) const { return pressCounts_[static_cast<size_t>(button)]; }
  // The spawn point the next card unit takes.
  int NextGeneratePoint() const { return _generateCounter % static_cast<int>(kGeneratePoints.size()); }

  static constexpr std::array<engine::Vec2, 3> kGeneratePoints{{{-7.6f, 0.5f}, {-7.0f, 1.5f}, {-6.4f, 2.5f}}};

 private:
  CharaForStrategy& Generate(bool boss);
  void SotieBoss(const core::CharactorPtr& boss);
  void Remove(const CharaForStrategy& unit);
  float VectorX() const { return _side == Side::Left ? 1.0f : -1.0f; }

  StrategyBattle& battle_;
  int32_t _life = 8000;
  int32_t _maxLife = 8000;
  Side _side = Side::Invalid;
  int32_t _level = 1;
  bool _isCpuPlay = false;
  float _resourcePoint = 0;
  CharaForStrategy* _boss = nullptr;
  std::array<CharactorAtHands, kHandSize> CharactorsAtHandses;
  BossButton BossButton_;
  float _heatUpRate = 1;
  float _myShiki = 0;
  std::function<float()> _getOpponentShiki;
  std::function<void(float)> _addOpponentShiki;
  std::vector<CharaForStrategy*> charaInSortie;
  std::unique_ptr<StrategyCpu> cpu_;
  int _generateCounter = 0;
  int32_t summoned_ = 0;
  std::array<int32_t, 8> pressCounts_{};
};

}  // namespace doodle::strategy
