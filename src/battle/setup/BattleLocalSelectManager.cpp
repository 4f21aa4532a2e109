#include "battle/setup/BattleLocalSelectManager.h"

#include "battle/setup/SetupRoster.h"
#include "roster/CharactorSelectBox.h"
#include "roster/RosterUi.h"
#include "shell/BattleLocalInterface.h"
#include "shell/SceneChanger.h"

namespace doodle::battle {

namespace rosterui = roster::rosterui;
using roster::CharactorSelectBox;
using shell::BattleLocalInterface;
using shell::SceneChanger;

void BattleLocalSelectManager::Start() {
  rosterui::SetOnClick(backButton, [this] { SceneChanger::Of(engine()).GoToTitle(); });
  rosterui::SetOnClick(playButton, [this] { Play(); });
  if (!BattleLocalInterface::instance) BattleLocalInterface::Create(nullptr, nullptr);
  auto current = BattleLocalInterface::instance;
  if (auto* box = rosterui::Component<CharactorSelectBox>(leftBox))
    box->Init(
        current->left, [this] { Draw(LeftRight::left); }, [this] { Choose(LeftRight::left); });
  if (auto* box = rosterui::Component<CharactorSelectBox>(rightBox))
    box->Init(
        current->right, [this] { Draw(LeftRight::right); }, [this] { Choose(LeftRight::right); });
  Update(0);
}

void BattleLocalSelectManager::Update(float) {
  auto* left = rosterui::Component<CharactorSelectBox>(leftBox);
  auto* right = rosterui::Component<CharactorSelectBox>(rightBox);
  // A slot emptied by its clear button no longer counts.
  const bool ready = left && right && left->IsSelected() && right->IsSelected();
  rosterui::SetActive(playButton, ready);
  rosterui::SetActive(playHint, !ready);
}

void BattleLocalSelectManager::Select(engine::Engine& engine, core::CharactorPtr c, LeftRight s) {
  auto previous = BattleLocalInterface::instance;
  core::CharactorPtr left = previous ? previous->left : nullptr;
  core::CharactorPtr right = previous ? previous->right : nullptr;
  (s == LeftRight::left ? left : right) = std::move(c);
  BattleLocalInterface::Create(std::move(left), std::move(right));
  SceneChanger::Of(engine).GoToBattleLocalSelect();
}

void BattleLocalSelectManager::Draw(LeftRight s) {
  engine::Engine* e = &engine();
  SceneChanger::Of(*e).GoToPaint([e, s](core::CharactorPtr c) {
    if (c) Select(*e, std::move(c), s);
  });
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
  auto* left = rosterui::Component<CharactorSelectBox>(leftBox);
  auto* right = rosterui::Component<CharactorSelectBox>(rightBox);
  if (!left || !right || !left->IsSelected() || !right->IsSelected()) return;
  std::vector<core::CharactorPtr> fighters{left->GetCharactor(), right->GetCharactor()};
  SceneChanger::Of(engine()).GoToBattleStandBy(core::Const::BattleType::VsLocal, fighters, LocalRates(fighters));
}

}  // namespace doodle::battle
