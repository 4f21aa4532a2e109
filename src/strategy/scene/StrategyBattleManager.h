#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "strategy/StrategyBattle.h"
#include "strategy/scene/StrategyScenePresenter.h"

namespace doodle::engine::ui {
class Button;
class Text;
}  // namespace doodle::engine::ui

namespace doodle::strategy {

class StrategyFieldView;
class StrategyPlayerPanel;

// What one load of the scene fights, and where it leads.
struct StrategySceneSetup {
  StrategyBattleDef def;
  // Called once, 4 s after the end; none goes back to the title.
  std::function<void(const StrategyBattleResult&)> whenBattleEnd;
  std::function<void()> whenBattleStarted;
  // The pause panel's way out.
  std::function<void()> leave;
};

// The scene's controller: runs the battle on the engine's physics step at the chosen game speed,
// pauses it, hands the presses of people to their side and the result to whoever started it.
class StrategyBattleManager : public engine::Behaviour {
 public:
  static constexpr std::array<int, 3> kSpeeds{1, 2, 4};
  static inline StrategyBattleManager* instance = nullptr;

  struct Widgets {
    StrategyFieldView* field = nullptr;
    StrategyPlayerPanel* left = nullptr;
    StrategyPlayerPanel* right = nullptr;
    engine::ui::Text* remainTimeSecondText = nullptr;
    engine::ui::Text* remainTimeSecondTextRed = nullptr;
    engine::ui::Button* speedButton = nullptr;
    engine::Node* pausePanel = nullptr;
  };

  // The battle is made before the scene's nodes, so the panels can show its sides.
  void Init(StrategySceneSetup setup, std::unique_ptr<StrategyBattle> battle,
            std::unique_ptr<StrategyScenePresenter> presenter);
  void SetWidgets(Widgets widgets) { widgets_ = widgets; }

  void Awake() override { instance = this; }
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  // A touch, a click or a key of a person; refused while paused and for a side the CPU plays.
  void PersonPress(Side side, StrategyButton button);
  void Pause();
  void Resume();
  void Leave();
  void CycleSpeed();

  StrategyBattle& Battle() { return *battle_; }
  bool IsPaused() const { return paused_; }
  int Speed() const { return kSpeeds[speedIndex_]; }
  bool ResultDelivered() const { return delivered_; }

 private:
  void PhysicsStep(float dt);
  void Refresh();

  StrategySceneSetup setup_;
  std::unique_ptr<StrategyScenePresenter> presenter_;
  std::unique_ptr<StrategyBattle> battle_;
  Widgets widgets_;
  size_t speedIndex_ = 0;
  bool paused_ = false;
  bool delivered_ = false;
};

}  // namespace doodle::strategy
