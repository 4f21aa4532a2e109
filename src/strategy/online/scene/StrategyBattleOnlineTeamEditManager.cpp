/*
 * Lets the player fill six slots and hands them to a new run. The slots are static, so they
 * outlast the scene: the picker reads them through getters, and its setters write them and call
 * callbackWhenSetCharactor, which decides whether play can be pressed. Drawing into a slot leaves
 * for the paint screen, and both ways back load this scene again, so Start picks the changed slots
 * up. Play loads the stand-by screen once the run has accepted the team.
 */
#include "strategy/online/scene/StrategyBattleOnlineTeamEditManager.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"
#include "store/Repository.h"
#include "strategy/online/scene/GauntletScreens.h"

namespace doodle::strategy::online {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;

using Self = StrategyBattleOnlineTeamEditManager;

// Start dereferences the picker, the play button and the back button without a check, so each of
// them has to be set here.
void Self::Build(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  shell::art::AddSky(root);
  auto& m = root.AddComponent<Self>();
  engine::Node& header = layout::AddPanel(root, "TeamEditHeader", {320, 16, 640, 80}, palette::Paper);
  layout::AddText(header, "TeamEditTitle", {16, 8, 608, 64},
                  layout::Both("チームを えらぼう（さいしょが ボス）", "Pick your team (boss first)"), 32, kHeading);
  m._backButton = &layout::AddBackButton(root, "backButton", {32, 20, 192, 72});
  m.playerUI = &PlayerUI::Create(root, "playerUI", {32, 112, 1216, 472});
  // Over the offered list, shown while it has nobody to offer.
  auto& empty = layout::AddText(root, "noCharactorsText", {64, 360, 1152, 144},
                                layout::Both("まだ キャラが いないよ。「えを かいて いれる」で スロットごとに かこう",
                                             "No characters yet: draw one for each slot with \"Draw into the slot\"."),
                                32, palette::White);
  empty.shadow = true;
  m._empty = empty.node().Ref();
  auto& hint = layout::AddText(root, "hintText", {32, 616, 848, 64},
                               layout::Both("ボスと メンバー5にんを えらんでね", "Pick a boss and five members"), 32,
                               palette::White);
  hint.shadow = true;
  m._hint = hint.node().Ref();
  m._playButton =
      &layout::AddButton(root, "playButton", {896, 600, 352, 96}, layout::Both("けってい", "Decide"), {}, 48);
  m._playButton->fill = palette::Gold;
  m._playButton->shortcut = engine::Key::Return;
}

// Since the callback is dropped too, the picker's setters test it before they call it.
void Self::Forget() {
  _charactors = {};
  nowSelected = 0;
  callbackWhenSetCharactor = nullptr;
}

void Self::Start() {
  engine::Engine* owner = &engine();
  engine::NodeRef self = node().Ref();
  engine::ui::Button* play = _playButton;
  // Off until the callback has run at the end of the picker's setup and found a full team.
  play->interactable = false;
  engine::NodeRef hint = _hint;
  // The callback is static and can outlive this scene, while play is a plain pointer into it;
  // hence the Alive check before play is touched.
  callbackWhenSetCharactor = [self, play, hint] {
    if (!self.Alive()) return;
    // One empty slot is enough to keep play off: a boss with four members leaves a null entry, and
    // the hint stays up.
    play->interactable =
        std::all_of(_charactors.begin(), _charactors.end(), [](const auto& c) { return c != nullptr; });
    layout::SetActive(hint, !play->interactable);
  };
  // A failed read is logged and leaves the pool empty, so the screen still opens, with the note
  // for a player without characters.
  auto own = store::Repository::GetCharactors();
  if (!own) engine::Log::Error("gauntlet: the own characters cannot be read: " + own.message());
  // A record whose picture cannot be shown would go into the team and stop its battles.
  std::vector<core::CharactorPtr> pool;
  if (own)
    for (const core::CharactorPtr& c : *own) {
      if (!c) continue;
      if (Status shown = c->Init(); !shown) {
        engine::Log::Warning("gauntlet: \"" + c->name + "\" (" + c->id +
                             ") is left out, its picture cannot be shown: " + shown.message());
        continue;
      }
      pool.push_back(c);
    }
  // Has to come before the picker's Init, which moves the pool away.
  layout::SetActive(_empty, pool.empty());
  playerUI->Init([] { return _charactors[0]; },
                 [](core::CharactorPtr boss) {
                   _charactors[0] = std::move(boss);
                   if (callbackWhenSetCharactor) callbackWhenSetCharactor();
                 },
                 [] { return std::vector<core::CharactorPtr>(_charactors.begin() + 1, _charactors.end()); },
                 [](std::vector<core::CharactorPtr> members) {
                   // Writes all five member slots each time, so a shorter list clears the rest:
                   // three members fill slots 1 to 3 and set 4 and 5 to null. Entries past the
                   // fifth are ignored.
                   for (size_t i = 0; i < 5; ++i) _charactors[i + 1] = i < members.size() ? members[i] : nullptr;
                   if (callbackWhenSetCharactor) callbackWhenSetCharactor();
                 },
                 std::move(pool), [this](int code) { GoToPaint(code); }, 2);
  // A team completed on an earlier visit may be played at once.
  callbackWhenSetCharactor();
  _backButton->AddListener([owner] { GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineTitle); });
  GauntletScreens::OneShot(*play, [owner, this, play] {
    // The picker is locked while the run takes the team; if that fails, picker and button are both
    // opened again so the player can change the team and retry.
    playerUI->SetInteractable(false);
    auto run = GauntletScreens::ProfileRun(*owner);
    // A run that cannot be opened turns into a failed Status, so one branch below handles both
    // failures.
    Status decided = run ? run->DecideYourTeam({_charactors.begin(), _charactors.end()}) : Status{run.error()};
    if (!decided) {
      engine::Log::Error("gauntlet: " + decided.message());
      playerUI->SetInteractable(true);
      play->interactable = true;
      return;
    }
    GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineStandBy);
  });
}

// Turns the picker's code into a slot index: 2 gives slot 0, the boss, and 203 gives slot 4.
// Another code is logged and changes neither the slot nor the screen.
void Self::GoToPaint(int selectedType) {
  if (selectedType == 2) {
    nowSelected = 0;
  } else if (selectedType >= 200 && selectedType <= 204) {
    nowSelected = selectedType - 200 + 1;
  } else {
    engine::Log::Error("そんなnowSelectedない " + std::to_string(selectedType));
    return;
  }
  engine::Engine* owner = &engine();
  // Captures the engine and not this manager, so it still works if the manager is gone when
  // painting ends.
  auto reopen = [owner] { GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineTeamEdit); };
  shell::SceneChanger::Of(engine()).GoToPaint(
      [reopen](core::CharactorPtr drawn) {
        // The slot is looked up when the drawing arrives, so nowSelected must keep its value while
        // the player paints. The drawing is stored before the reload so that the new Start finds
        // it; on the other way back the slot keeps its old character.
        _charactors[static_cast<size_t>(nowSelected)] = std::move(drawn);
        reopen();
      },
      reopen);
}

}  // namespace doodle::strategy::online
