/*
 * Runs the setup screen for a two-fighter local duel. Start fills both boxes from the current
 * selection and wires their draw and choose buttons to Draw and Choose. Both lead to another
 * screen whose result comes back through Select, which replaces the selection and reopens this
 * one. Play then hands the two fighters and their stored rates to the stand-by screen.
 */
#include "battle/setup/BattleLocalSelectManager.h"

#include "battle/setup/SetupRoster.h"
#include "sceneutil/Layout.h"
#include "shell/BattleLocalInterface.h"
#include "shell/CharactorSelectBox.h"
#include "shell/SceneChanger.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
using shell::BattleLocalInterface;
using shell::CharactorSelectBox;
using shell::SceneChanger;

void BattleLocalSelectManager::Start() {
  layout::SetOnClick(backButton, [this] { SceneChanger::Of(engine()).GoToTitle(); });
  layout::SetOnClick(playButton, [this] { Play(); });
  // The first visit has no selection yet, and the lines below read its left and right without a
  // check.
  if (!BattleLocalInterface::instance) BattleLocalInterface::Create(nullptr, nullptr);
  auto current = BattleLocalInterface::instance;
  if (auto* box = layout::Component<CharactorSelectBox>(leftBox))
    box->Init(
        current->left, [this] { Draw(LeftRight::left); }, [this] { Choose(LeftRight::left); });
  if (auto* box = layout::Component<CharactorSelectBox>(rightBox))
    box->Init(
        current->right, [this] { Draw(LeftRight::right); }, [this] { Choose(LeftRight::right); });
  // Sets the play button and hint at once instead of leaving them in their initial state until the
  // next frame.
  Update(0);
}

void BattleLocalSelectManager::Update(float) {
  auto* left = layout::Component<CharactorSelectBox>(leftBox);
  auto* right = layout::Component<CharactorSelectBox>(rightBox);
  // A slot emptied by its clear button no longer counts.
  const bool ready = left && right && left->IsSelected() && right->IsSelected();
  layout::SetActive(playButton, ready);
  layout::SetActive(playHint, !ready);
}

// With A and B selected, choosing C for the right yields A and C. Any side other than left writes
// the right slot.
void BattleLocalSelectManager::Select(engine::Engine& engine, core::CharactorPtr c, LeftRight s) {
  auto previous = BattleLocalInterface::instance;
  core::CharactorPtr left = previous ? previous->left : nullptr;
  core::CharactorPtr right = previous ? previous->right : nullptr;
  (s == LeftRight::left ? left : right) = std::move(c);
  BattleLocalInterface::Create(std::move(left), std::move(right));
  SceneChanger::Of(engine).GoToBattleLocalSelect();
}

void BattleLocalSelectManager::Draw(LeftRight s) {
  // The callbacks run after this screen has been left, so they capture the engine and the side,
  // not this object.
  engine::Engine* e = &engine();
  SceneChanger::Of(*e).GoToPaint(
      [e, s](core::CharactorPtr c) {
        // A null character is ignored: the selection stays as it was and no screen is opened from
        // here.
        if (c) Select(*e, std::move(c), s);
      },
      [e] { SceneChanger::Of(*e).GoToBattleLocalSelect(); });
}

void BattleLocalSelectManager::Choose(LeftRight s) {
  engine::Engine* e = &engine();
  OpenSetupRoster(
      *e, [e] { SceneChanger::Of(*e).GoToBattleLocalSelect(); },
      [e, s](core::CharactorPtr c) {
        if (c) Select(*e, std::move(c), s);
      });
}

void BattleLocalSelectManager::Play() {
  auto* left = layout::Component<CharactorSelectBox>(leftBox);
  auto* right = layout::Component<CharactorSelectBox>(rightBox);
  // Checked again here because Play is public and can be called without the button.
  if (!left || !right || !left->IsSelected() || !right->IsSelected()) return;
  std::vector<core::CharactorPtr> fighters{left->GetCharactor(), right->GetCharactor()};
  // The list is copied, not moved, because LocalRates reads it within the same call and the order
  // of evaluating arguments is not fixed.
  SceneChanger::Of(engine()).GoToBattleStandBy(core::Const::BattleType::VsLocal, fighters, LocalRates(fighters));
}

}  // namespace doodle::battle
