/*
 * Runs the battle-royale setup on a shared slot list that outlives the screen. Start binds the
 * boxes to the slots by index; drawing or choosing leads to another screen, and its result returns
 * through Select, which stores it and reopens the setup. Update shows the play button once enough
 * slots are filled, and Play passes on the filled ones.
 */
#include "battle/setup/BattleRoyalCharaSelectManager.h"

#include "battle/setup/SetupRoster.h"
#include "sceneutil/Layout.h"
#include "shell/CharactorSelectBox.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
using shell::CharactorSelectBox;
using shell::SceneChanger;

std::vector<core::CharactorPtr>& BattleRoyalCharaSelectManager::Slots() {
  auto& slots = shell::ShareAllScenes::Battle::charactors;
  // A list of the wrong length is replaced whole, so picks in it are dropped. Afterwards indexes 0
  // to 7 are valid for the callers here.
  if (!slots || slots->size() != kSlots) slots.emplace(kSlots, nullptr);
  return *slots;
}

void BattleRoyalCharaSelectManager::Select(engine::Engine& engine, int i, core::CharactorPtr c) {
  // A bad index or a null character changes nothing and does not reopen the setup.
  if (i < 0 || i >= kSlots || !c) return;
  Slots()[i] = std::move(c);
  SceneChanger::Of(engine).GoToBattleRoyalCharaSelect();
}

void BattleRoyalCharaSelectManager::Start() {
  layout::SetOnClick(backButton, [this] { SceneChanger::Of(engine()).GoToTitle(); });
  layout::SetOnClick(PlayButton, [this] { Play(); });
  auto& slots = Slots();
  engine::Node* parent = charactorSelectboxesParent.Get();
  if (!parent) return;
  // Captured by value in place of this, since the draw and choose results arrive after the screen
  // has been left.
  engine::Engine* e = &engine();
  auto boxes = parent->GetComponentsInChildren<CharactorSelectBox>();
  // Bounded by both counts, so a layout with fewer boxes leaves the remaining slots unbound and
  // extra boxes are not initialised.
  for (int i = 0; i < kSlots && i < static_cast<int>(boxes.size()); ++i) {
    boxes[i]->Init(
        i, slots[i],
        [e](std::optional<int> index) {
          // A missing index becomes -1, which Select rejects.
          int slot = index.value_or(-1);
          SceneChanger::Of(*e).GoToPaint([e, slot](core::CharactorPtr c) { Select(*e, slot, std::move(c)); },
                                         [e] { SceneChanger::Of(*e).GoToBattleRoyalCharaSelect(); });
        },
        [e](std::optional<int> index) {
          int slot = index.value_or(-1);
          OpenSetupRoster(
              *e, [e] { SceneChanger::Of(*e).GoToBattleRoyalCharaSelect(); },
              [e, slot](core::CharactorPtr c) { Select(*e, slot, std::move(c)); });
        },
        [](std::optional<int> index) {
          // Clearing writes straight to the shared slot without reopening the screen; the next
          // Update counts the slots again and may hide the play button.
          if (index && *index >= 0 && *index < kSlots) Slots()[*index] = nullptr;
        });
  }
  Update(0);
}

int BattleRoyalCharaSelectManager::FilledCount() const {
  int filled = 0;
  for (const auto& c : Slots())
    if (c) ++filled;
  return filled;
}

void BattleRoyalCharaSelectManager::Update(float) {
  const bool ready = FilledCount() >= kMinFighters;
  layout::SetActive(PlayButton, ready);
  layout::SetActive(playHint, !ready);
}

void BattleRoyalCharaSelectManager::Play() {
  // Gaps are closed while slot order is kept: characters in slots 0, 3 and 7 become fighters 0, 1
  // and 2.
  std::vector<core::CharactorPtr> fighters;
  for (const auto& c : Slots())
    if (c) fighters.push_back(c);
  if (static_cast<int>(fighters.size()) < kMinFighters) return;
  // Read before the list is moved away below, and in the same order as the fighters.
  auto rates = LocalRates(fighters);
  SceneChanger::Of(engine()).GoToBattleStandBy(core::Const::BattleType::BattleRoyal, std::move(fighters),
                                               std::move(rates));
}

}  // namespace doodle::battle
