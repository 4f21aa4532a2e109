/*
 * Drives one battle from the engine's physics step and keeps the screen in line with it. Init must
 * hand over the battle and presenter before Start, which uses the battle unchecked. Each step
 * advances the battle unless paused, refreshes the widgets and delivers the result once when it is
 * due; the presenter moves on per drawn frame instead.
 */
#include "strategy/scene/StrategyBattleManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "strategy/scene/StrategyFieldView.h"
#include "strategy/scene/StrategyPlayerPanel.h"

namespace doodle::strategy {

void StrategyBattleManager::Init(StrategySceneSetup setup, std::unique_ptr<StrategyBattle> battle,
                                 std::unique_ptr<StrategyScenePresenter> presenter) {
  setup_ = std::move(setup);
  presenter_ = std::move(presenter);
  battle_ = std::move(battle);
}

void StrategyBattleManager::Start() {
  battle_->Start();
  if (setup_.whenBattleStarted) setup_.whenBattleStarted();
  // The step captures this manager, so OnDestroy has to remove it or the engine would call into a
  // destroyed object.
  engine().SetPhysicsStep([this](float dt) { PhysicsStep(dt); });
  Refresh();
}

void StrategyBattleManager::OnDestroy() {
  engine().SetPhysicsStep(nullptr);
  engine().audio().SetPitch(1);
  // Cleared only if it still points here, so a manager that has already taken over keeps its
  // place.
  if (instance == this) instance = nullptr;
}

void StrategyBattleManager::Update(float) { presenter_->NextFrame(); }

void StrategyBattleManager::PhysicsStep(float dt) {
  // Speed stretches the time step: at double speed, a dt of 0.02 advances the battle by 0.04.
  // While paused the battle stands still, but the widgets are still refreshed.
  if (!paused_) battle_->Advance(dt * static_cast<float>(Speed()));
  Refresh();
  if (battle_->IsResultDue() && !delivered_) {
    // Set before the callback runs, so later steps, which still find the result due, do not
    // deliver it again.
    delivered_ = true;
    if (setup_.whenBattleEnd) setup_.whenBattleEnd(*battle_->Result());
  }
}

void StrategyBattleManager::Refresh() {
  // Each widget is optional; one that is not set is skipped.
  if (widgets_.field) widgets_.field->Sync();
  if (widgets_.left) widgets_.left->Refresh();
  if (widgets_.right) widgets_.right->Refresh();
  const StrategyTimer& timer = battle_->Timer();
  if (widgets_.remainTimeSecondText) widgets_.remainTimeSecondText->SetText(timer.RemainTimeSecondText());
  if (widgets_.remainTimeSecondTextRed) widgets_.remainTimeSecondTextRed->SetText(timer.RemainTimeSecondTextRed());
  if (widgets_.speedButton) widgets_.speedButton->label = "×" + std::to_string(Speed());
}

void StrategyBattleManager::PersonPress(Side side, StrategyButton button) {
  if (paused_) return;
  battle_->Player(side).PressByPerson(button);
}

void StrategyBattleManager::Pause() {
  // A finished battle cannot be paused, so the panel does not open over its ending.
  if (battle_->IsBattleEnd()) return;
  paused_ = true;
  if (widgets_.pausePanel) widgets_.pausePanel->SetActive(true);
}

void StrategyBattleManager::Resume() {
  paused_ = false;
  if (widgets_.pausePanel) widgets_.pausePanel->SetActive(false);
}

void StrategyBattleManager::Leave() {
  if (setup_.leave) setup_.leave();
}

// Wraps from the last speed to the first; the next step uses the new speed and updates the
// button's label.
void StrategyBattleManager::CycleSpeed() { speedIndex_ = (speedIndex_ + 1) % kSpeeds.size(); }

}  // namespace doodle::strategy
