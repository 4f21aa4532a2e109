/*
 * Builds and fills the screen that closes a run. Build only lays out the nodes and keeps pointers
 * to the parts that change; Start reads the profile's run, writes the scores and the note under
 * them, and wires the two buttons. The top button is what starts a new run, through ToTop; until
 * then the finished one stays in the record.
 */
#include "strategy/online/scene/StrageyBattleOnlineResultManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "sceneutil/Layout.h"
#include "shell/InterstitialAdController.h"
#include "shell/SceneChanger.h"
#include "shell/ShellArt.h"
#include "strategy/online/scene/GauntletScreens.h"

namespace doodle::strategy::online {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

void StrageyBattleOnlineResultManager::Build(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  root.AddComponent<shell::InterstitialAdController>();
  shell::art::AddSky(root);
  auto& m = root.AddComponent<StrageyBattleOnlineResultManager>();

  engine::Node& card = layout::AddPanel(root, "ResultCard", {240, 32, 800, 520}, palette::Paper);
  layout::AddText(card, "ResultTitle", {16, 16, 768, 72}, layout::Both("けっか", "Result"), 64, kHeading);
  layout::AddText(card, "nowScoreLabel", {48, 112, 320, 88}, layout::Both("スコア", "Score"), 44, palette::Earth);
  // The "0P" texts are placeholders that Start replaces; they stay when the profile cannot be
  // read.
  m._nowScoreText = &layout::AddText(card, "nowScoreText", {384, 104, 368, 104}, "0P", 80);
  engine::Node& record = layout::AddPanel(card, "newRecordDisp", {464, 208, 288, 56}, palette::Gold);
  layout::AddText(record, "newRecordText", {8, 4, 272, 48}, layout::Both("しんきろく！", "New record!"), 32);
  m._newRecordDisp = record.Ref();
  layout::AddText(card, "hiScoreLabel", {48, 288, 320, 64}, layout::Both("ベスト", "Best"), 36, palette::Earth);
  m._hiScoreText = &layout::AddText(card, "hiScoreText", {384, 288, 368, 64}, "0P", 48);
  layout::AddText(card, "totalScoreLabel", {48, 368, 320, 64}, layout::Both("トータル", "Total"), 36, palette::Earth);
  m._totalScoreText = &layout::AddText(card, "totalScoreText", {384, 368, 368, 64}, "0P", 48);
  m._noteText = &layout::AddText(card, "noteText", {32, 448, 736, 56}, "", 24, palette::Earth);

  m._worldRankingButton = &layout::AddButton(root, "worldRankingButton", {224, 584, 384, 96},
                                             layout::Both("せかいランキング", "World ranking"));
  m._worldRankingButton->fill = palette::Sky;
  m._toTopButton =
      &layout::AddButton(root, "toTopButton", {672, 584, 384, 96}, layout::Both("トップへ", "To top"), {}, 40);
  m._toTopButton->fill = palette::Gold;
  m._toTopButton->shortcut = engine::Key::Return;
}

namespace {

// The n-th win in a row is worth n points: the sum spelled out so the score is no mystery.
ui::TextValue HowTheScoreAddsUp(int32_t wins, int32_t score) {
  // Without a win there is no sum to spell out, so the score passed in is not used.
  if (wins <= 0) return layout::Both("かちが なかったので 0P", "No wins this run: 0P");
  std::string sum;
  // Up to four wins are written in full: 4 with a score of 10 reads "1 + 2 + 3 + 4 = 10P". From
  // five on the middle is cut: 5 with 15 reads "1 + 2 + … + 5 = 15P". The total is the score
  // passed in, not a sum made here.
  if (wins <= 4) {
    for (int32_t i = 1; i <= wins; ++i) sum += (i > 1 ? " + " : "") + std::to_string(i);
  } else {
    sum = "1 + 2 + … + " + std::to_string(wins);
  }
  sum += " = " + GauntletRun::Points(score);
  const std::string n = std::to_string(wins);
  return layout::Both(n + "れんしょう: " + sum, n + (wins == 1 ? " win" : " wins") + " in a row: " + sum);
}

}  // namespace

void StrageyBattleOnlineResultManager::Start() {
  engine::Engine* owner = &engine();
  auto run = GauntletScreens::ProfileRun(engine());
  // Without a record the screen still has a way out: the top button goes to the title and skips
  // ToTop, which needs the run.
  if (!run) {
    engine::Log::Error(run.message());
    _noteText->SetText(layout::Both("データが よめないよ", "Your saved data cannot be read."));
    layout::SetActive(_newRecordDisp, false);
    _worldRankingButton->interactable = false;
    _toTopButton->AddListener([owner] { shell::SceneChanger::Of(*owner).GoToTitle(); });
    return;
  }
  const store::StrategyBattleOnlineData& d = run->Data();
  _nowScoreText->SetText(GauntletRun::Points(d.GetScore()));
  // LoseBattle books the score before this screen opens, so a new best shows up as equal to the
  // stored one and not above it.
  layout::SetActive(_newRecordDisp, d.GetScore() == d.GetHiScore());
  _hiScoreText->SetText(GauntletRun::Points(d.GetHiScore()));
  _totalScoreText->SetText(GauntletRun::Points(d.GetTotalScore()));
  if (d.GetStatus() == OnlineStatus::BattleStart)
    _noteText->SetText(layout::Both("さいごの たたかいが とちゅうで おわったので スコアは きろくされないよ",
                                    "The last battle was left unfinished, so this score is not counted."));
  else
    _noteText->SetText(HowTheScoreAddsUp(d.GetConsecutiveWins(), d.GetScore()));
  // ToTop must run once per visit, hence OneShot. The run is made afresh since the local one ends
  // with Start, and the title opens even if ToTop fails.
  GauntletScreens::OneShot(*_toTopButton, [owner] {
    if (auto again = GauntletScreens::ProfileRun(*owner)) {
      if (Status s = again->ToTop(); !s) engine::Log::Error("gauntlet: " + s.message());
    }
    shell::SceneChanger::Of(*owner).GoToTitle();
  });
  ui::Button* ranking = _worldRankingButton;
  // A plain listener, because PostRanking switches the button off and on itself and allows another
  // press.
  _worldRankingButton->AddListener([owner, ranking] { GauntletScreens::PostRanking(*owner, *ranking); });
  // Comes last, when the texts and buttons are ready.
  if (shell::InterstitialAdController::CanShowAd()) shell::InterstitialAdController::ShowAd();
}

}  // namespace doodle::strategy::online
