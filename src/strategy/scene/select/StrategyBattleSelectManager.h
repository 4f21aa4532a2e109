#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/TextValue.h"

namespace doodle::strategy {

class PlayerUI;

// The offline strategy battle's team screen: 1P on the left and 2P on the right each pick a boss
// and five members, or draw one straight into a slot, then choose how sturdy the castles are.
// The teams live in the scene parameters, so they survive a drawing and a battle; everything that
// leaves the screen takes them along by value.
class StrategyBattleSelectManager : public engine::Behaviour {
 public:
  using Charactors = std::vector<core::CharactorPtr>;

  // Both teams and who plays the right side: what a drawing or the end screen brings back.
  struct Teams {
    core::CharactorPtr leftBoss, rightBoss;
    Charactors lefts, rights;
    // The computer's strength (the consecutive wins it plans with) when it plays 2P.
    std::optional<int32_t> rightCpu;
  };

  struct CastleLife {
    engine::ui::MultilingualText text;
    int32_t life;
  };
  static inline const std::array<CastleLife, 3> kCastleLives{
      {{{"すぐこわれる", "Brittle"}, 1}, {{"ふつう", "Normal"}, 8000}, {{"がんじょう", "Sturdy"}, 30000}}};
  struct CpuStrength {
    engine::ui::MultilingualText text;
    int32_t consecutiveWins;
  };
  // Named as a strength: beside the castles' "Normal" a bare "Normal" would say nothing.
  static inline const std::array<CpuStrength, 3> kCpuStrengths{{{{"つよさ: よわい", "CPU: Easy"}, 0},
                                                                {{"つよさ: ふつう", "CPU: Normal"}, 5},
                                                                {{"つよさ: つよい", "CPU: Hard"}, 18}}};
  static constexpr int kDefaultCpuStrength = 1;
  static constexpr int32_t timeLimit = 240;

  // Puts `c` into the slot a drawing was for: 1 left boss, 2 right boss, 100–104 left members,
  // 200–204 right members. Any other code throws "そんなnowSelectedない <code>".
  static void PutIntoSlot(Teams& teams, int code, core::CharactorPtr c);
  // Opens the screen with these teams; `onBack` is what its back button does.
  static bool Reopen(engine::Engine& engine, Teams teams, std::function<void()> onBack);

  void Start() override;

  // Battle button and option areas are shown exactly when both teams are complete.
  void Refresh();
  bool IsComplete() const;
  void GoToBattle();
  void GoToPaint(int code);
  Teams CurrentTeams() const;

  engine::NodeRef PlayerLeftUI, PlayerRightUI, BackButton, BattleButton, TimeLimitInputArea, CastleLifeDropDownArea,
      CastleLifeDropdown;
  // Who plays 2P (a button that switches person ↔ computer) and the computer's strength.
  engine::NodeRef CpuToggle, CpuStrengthDropdown;
  // Asks for the teams while the battle button is hidden (optional).
  engine::NodeRef Hint;

  int32_t _castleLifeValue = 1;
  core::CharactorPtr _leftBoss, _rightBoss;
  Charactors _lefts, _rights;
  int32_t nowSelected = 0;
  std::function<void()> _onBackButton;
  Charactors _charactorsPool;
  std::optional<int32_t> _rightCpu;

 private:
  PlayerUI* Left() const;
  PlayerUI* Right() const;
  void SetRightCpu(std::optional<int32_t> consecutiveWins);
  // Nothing on the screen takes another press once it is leaving.
  void Leave();

  bool leaving_ = false;
};

// The characters offered on the team screen: the player's own in rating order, then the kept
// scouted ones; the samples after them when the player has none of their own. A record whose
// picture cannot be shown is left out with a log line.
std::vector<core::CharactorPtr> StrategySelectPool();

}  // namespace doodle::strategy
