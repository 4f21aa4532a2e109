/*
 * Builds the gauntlet's title and decides at Start whether it is needed. The stored run is opened
 * and asked to resume first; if it names another screen, the title is hidden and that screen
 * loaded. Otherwise the scores are filled in and the play and ranking buttons get their listeners.
 * If the run cannot be opened, those two buttons are switched off and the way back remains.
 */
#include "strategy/online/scene/StrategyBattleOnlineTitleManager.h"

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

void StrategyBattleOnlineTitleManager::Build(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  shell::art::AddSky(root);
  auto& m = root.AddComponent<StrategyBattleOnlineTitleManager>();
  // Header, scores, message and buttons all hang under this one node, so Start can hide them with
  // a single call.
  engine::Node& view = layout::AddNode(root, "TitleView", {0, 0, 1280, 720});
  m._titleView = view.Ref();

  engine::Node& header = layout::AddPanel(view, "GauntletHeader", {320, 24, 640, 104}, palette::Paper);
  layout::AddText(header, "GauntletName", {16, 8, 608, 88}, layout::Both("かちぬき", "Gauntlet"), 64, kHeading);
  m._backButton = &layout::AddBackButton(view, "backButton", {32, 32, 192, 72});

  engine::Node& about = layout::AddPanel(view, "GauntletAbout", {160, 152, 960, 112}, palette::Paper);
  layout::AddText(about, "GauntletAboutText", {16, 8, 928, 96},
                  layout::Both("6にんの チームで オンラインの チームと たたかうよ。しろの ダメージは つぎへ もちこし！",
                               "Your team of six takes on other players' teams. Castle damage carries over!"),
                  28);

  engine::Node& scores = layout::AddPanel(view, "GauntletScores", {320, 288, 640, 208}, palette::Paper);
  layout::AddText(scores, "hiScoreLabel", {32, 24, 280, 72}, layout::Both("ベスト", "Best"), 40, palette::Earth);
  // The zero scores are placeholders; they stay on screen when Start returns before it has a run
  // to read.
  m._hiScoreValueText = &layout::AddText(scores, "hiScoreValueText", {320, 24, 288, 72}, "0P", 56);
  layout::AddText(scores, "totalScoreLabel", {32, 112, 280, 72}, layout::Both("トータル", "Total"), 40, palette::Earth);
  m._totalScoreValueText = &layout::AddText(scores, "totalScoreValueText", {320, 112, 288, 72}, "0P", 56);

  m._messageText = &layout::AddText(view, "messageText", {160, 512, 960, 56}, "", 28, palette::Gold);
  m._messageText->shadow = true;

  m._worldRankingButton = &layout::AddButton(view, "worldRankingButton", {224, 584, 384, 96},
                                             layout::Both("せかいランキング", "World ranking"));
  m._worldRankingButton->fill = palette::Sky;
  m._playButton = &layout::AddButton(view, "playButton", {672, 584, 384, 96}, layout::Both("あそぶ", "Play"), {}, 48);
  m._playButton->fill = palette::Gold;
  m._playButton->shortcut = engine::Key::Return;
}

void StrategyBattleOnlineTitleManager::Start() {
  engine::Engine* owner = &engine();
  // Wired before the run is opened, so the player can still leave when the saved data cannot be
  // read.
  _backButton->AddListener([owner] { shell::SceneChanger::Of(*owner).GoToTitle(); });
  auto run = GauntletScreens::ProfileRun(engine());
  if (!run) {
    engine::Log::Error(run.message());
    _messageText->SetText(layout::Both("データが よめないよ", "Your saved data cannot be read."));
    // Both buttons depend on the run, and the early return below leaves them without listeners.
    _playButton->interactable = false;
    _worldRankingButton->interactable = false;
    return;
  }
  // Resume comes before the scores and the listeners because its answer may send the player
  // straight to another screen.
  const GauntletEntry entry = run->Resume();
  if (entry.screen != GauntletScreen::Title) {
    // Hidden first so that the title does not show while the other screen loads. The return then
    // skips the scores and listeners, which a screen about to be left does not need.
    layout::SetActive(_titleView, false);
    GauntletScreens::LoadFor(engine(), entry.screen);
    return;
  }
  // Reached only when the run resumes on the title; resetFrom being set is what tells a dropped
  // run from a plain fresh start.
  if (entry.resetFrom)
    _messageText->SetText(
        layout::Both("きろくが こわれていたので あたらしく はじめるよ（スコアは そのまま）",
                     "The stored run could not be resumed; a new one starts (your scores are kept)."));
  _hiScoreValueText->SetText(GauntletRun::Points(run->Data().GetHiScore()));
  _totalScoreValueText->SetText(GauntletRun::Points(run->Data().GetTotalScore()));
  GauntletScreens::OneShot(*_playButton,
                           [owner] { GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineTeamEdit); });
  // Copied to a local so that the listener holds the button itself and not this manager.
  ui::Button* ranking = _worldRankingButton;
  _worldRankingButton->AddListener([owner, ranking] { GauntletScreens::PostRanking(*owner, *ranking); });
}

}  // namespace doodle::strategy::online
