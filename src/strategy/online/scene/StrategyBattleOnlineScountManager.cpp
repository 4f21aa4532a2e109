/*
 * Lets the player pick one beaten rival after a win. Build lays out a row of cards, Start fills
 * them from the stored rival team, and a press on a card runs Scout, which records the pick
 * through the run and opens the standby screen. With no stored rivals the Next button leads there
 * instead, without recording a pick.
 */
#include "strategy/online/scene/StrategyBattleOnlineScountManager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"
#include "strategy/online/scene/GauntletScreens.h"

namespace doodle::strategy::online {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

void StrategyBattleOnlineScountManager::Build(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  shell::art::AddSky(root);
  auto& m = root.AddComponent<StrategyBattleOnlineScountManager>();
  engine::Node& header = layout::AddPanel(root, "ScoutHeader", {240, 24, 800, 104}, palette::Paper);
  layout::AddText(header, "ScoutTitle", {16, 8, 768, 88}, layout::Both("ひとり スカウトしよう！", "Scout one of them!"),
                  64, kHeading);
  constexpr float kWidth = 184, kGap = 16;
  // Centres the row on a width of 1280: 1280 - 6 * 184 - 5 * 16 leaves 96, so the first card
  // starts at 48 and the last ends at 1232.
  constexpr float kLeft = (1280 - kButtons * kWidth - (kButtons - 1) * kGap) / 2;
  for (int i = 0; i < kButtons; ++i) {
    const float x = kLeft + static_cast<float>(i) * (kWidth + kGap);
    m._scountCharaButtons.push_back(
        &ScoutCharaButtton::Create(root, "ScoutCharaButton" + std::to_string(i), {x, 200, kWidth, 256}));
  }
  m._messageText = &layout::AddText(root, "messageText", {96, 480, 1088, 80}, "", 32, palette::White);
  m._messageText->shadow = true;
  m._toStandByButton =
      &layout::AddButton(root, "toStandByButton", {448, 584, 384, 96}, layout::Both("つぎへ", "Next"), {}, 40);
  m._toStandByButton->fill = palette::Gold;
}

void StrategyBattleOnlineScountManager::Start() {
  engine::Engine* owner = &engine();
  // Shown again further down only when there is nobody to pick; otherwise a pick is the way on.
  _toStandByButton->node().SetActive(false);
  auto run = GauntletScreens::ProfileRun(engine());
  std::vector<core::CharactorPtr> rivals;
  // An unreadable profile and a missing rival team both leave the list empty and end in the branch
  // with the Next button.
  if (run) {
    if (auto stored = run->Data().GetRivalTeam()) rivals = std::move(*stored);
  } else {
    engine::Log::Error(run.message());
  }
  for (size_t i = 0; i < _scountCharaButtons.size(); ++i) {
    ScoutCharaButtton& button = *_scountCharaButtons[i];
    // A null entry hides its card too, since Init needs a character.
    const bool shown = i < rivals.size() && rivals[i];
    button.node().SetActive(shown);
    if (shown) button.Init(rivals[i], [this](const core::CharactorPtr& c) { Scout(c); });
  }
  if (!rivals.empty()) {
    _messageText->SetText(
        layout::Both("えらんだ キャラは なかまに なるよ。つぎの たたかいの まえに いれかえられるよ",
                     "Whoever you pick joins you, and can be swapped into your team before a battle."));
    return;
  }
  // Nobody to scout: the rivals were never stored. The standby fetches new ones.
  _messageText->SetText(layout::Both("スカウトできる キャラが いないよ", "There is nobody to scout this time."));
  _toStandByButton->node().SetActive(true);
  GauntletScreens::OneShot(*_toStandByButton,
                           [owner] { GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineStandBy); });
}

void StrategyBattleOnlineScountManager::Scout(const core::CharactorPtr& charactor) {
  // One pick per visit: the flag stops a second press from recording another character, and the
  // loop below switches off the whole row, not just the pressed card.
  if (scouted_) return;
  scouted_ = true;
  for (ScoutCharaButtton* button : _scountCharaButtons)
    if (auto* b = button->node().GetComponent<ui::Button>()) b->interactable = false;
  auto run = GauntletScreens::ProfileRun(engine());
  if (!run) {
    engine::Log::Error(run.message());
    return;
  }
  // A failed step is logged and the standby opens all the same.
  if (Status s = run->Scouted(charactor); !s) engine::Log::Error("gauntlet: " + s.message());
  GauntletScreens::Load(engine(), shell::scene::StrategyBattleOnlineStandBy);
}

}  // namespace doodle::strategy::online
