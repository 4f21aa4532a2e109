/*
 * Prepares the next battle: shows both teams, finds rivals when none are stored, lets scouted
 * characters be swapped in and starts the fight. Build lays out the nodes; Start fills them and
 * goes either to ShowRivals with the stored team or to StartFetch, whose answer comes back through
 * callbacks, drained in Update, to OnRivals and on to ShowRivals. That one stores the rivals and
 * arms the play button. Play takes the teams from the slots and hands the scene changer the
 * callbacks that record start, win or loss.
 */
#include "strategy/online/scene/StrategyBattleOnlineStandByManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Grid.h"
#include "sceneutil/Layout.h"
#include "shell/RateWindow.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"
#include "store/Repository.h"
#include "strategy/online/scene/GauntletScreens.h"

namespace doodle::strategy::online {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

using Self = StrategyBattleOnlineStandByManager;
using Charactors = std::vector<core::CharactorPtr>;

namespace {

constexpr float kSlotWidth = 112, kSlotHeight = 136, kSlotGap = 12;
constexpr size_t kMembers = GauntletRun::kTeamSize - 1;

CharaForUIStrategySelect& Slot(engine::Node& parent, const std::string& name, float x, float y) {
  return CharaForUIStrategySelect::Create(parent, name, {x, y, kSlotWidth, kSlotHeight}, {.withCost = true});
}

// A label over a row of six slots; the boss gets its own gap.
engine::Node& Row(engine::Node& root, const std::string& name, float y, ui::TextValue label) {
  engine::Node& row = layout::AddPanel(root, name, {32, y, 832, kSlotHeight + 56}, palette::Paper);
  layout::AddText(row, name + "Label", {16, 4, 400, 40}, std::move(label), 28, palette::Earth).align =
      ui::TextAlign::Left;
  return row;
}

// Empty slots are passed over, so the result can be shorter than the row; the order is kept, which
// puts the boss of slot 0 first.
Charactors CopiesIn(const std::vector<CharaForUIStrategySelect*>& slots) {
  Charactors team;
  for (auto* slot : slots)
    if (auto c = slot->GetCharactor()) team.push_back(std::move(c));
  return team;
}

}  // namespace

void Self::Build(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  shell::art::AddSky(root);
  auto& m = root.AddComponent<Self>();
  m.uiParent = root.Ref();

  engine::Node& rivals = Row(root, "rivalTeam", 16, layout::Both("あいての チーム", "Rival team"));
  for (size_t i = 0; i < GauntletRun::kTeamSize; ++i) {
    // The 32 after the boss shifts the other five: slot 0 is at 16, slot 1 at 172, and slot 5 at
    // 668 ends at 780, inside the 832 of the row.
    const float x = 16 + static_cast<float>(i) * (kSlotWidth + kSlotGap) + (i > 0 ? 32 : 0);
    m.rivalTeamUI.push_back(&Slot(rivals, "rivalSlot" + std::to_string(i), x, 48));
  }
  // Covers the whole rival row, so the slots under it cannot be pressed while a fetch runs or
  // after it failed.
  engine::Node& loading = layout::AddPanel(rivals, "loadingObject", {0, 0, 832, kSlotHeight + 56}, palette::Paper,
                                           {.blocksPointers = true});
  m.loadingObject = loading.Ref();
  m.loadingText = &layout::AddText(loading, "loadingText", {16, 16, 800, 64},
                                   layout::Both("あいてを さがしているよ…", "Looking for rivals…"), 32);
  m.retryButton = &layout::AddButton(loading, "retryButton", {160, 100, 240, 72}, layout::Both("もういちど", "Retry"));
  m.retryButton->fill = palette::Sky;
  m.backToTitleButton =
      &layout::AddButton(loading, "backToTitleButton", {432, 100, 240, 72}, layout::Both("タイトルへ", "To title"));

  engine::Node& yours = Row(root, "yourTeam", 216, layout::Both("あなたの チーム", "Your team"));
  // The boss has a parent of its own, so that yourMobs holds nothing but member slots and their
  // child index starts at 0. yourMobs begins at 172, in line with the rivals' slot 1.
  engine::Node& bossSlot = layout::AddNode(yours, "yourBoss", {16, 48, kSlotWidth, kSlotHeight});
  m.yourTeamUI.push_back(&Slot(bossSlot, "yourSlot0", 0, 0));
  // Member slots are the first children of their parent, in order: their index is their place.
  engine::Node& mobs = layout::AddNode(yours, "yourMobs", {16 + kSlotWidth + kSlotGap + 32, 48, 680, kSlotHeight});
  for (size_t i = 0; i < kMembers; ++i)
    m.yourTeamUI.push_back(
        &Slot(mobs, "yourSlot" + std::to_string(i + 1), static_cast<float>(i) * (kSlotWidth + kSlotGap), 0));

  engine::Node& swap = layout::AddPanel(root, "swapPanel", {32, 416, 832, 288}, palette::Paper);
  layout::AddText(swap, "swapLabel", {16, 4, 600, 36},
                  layout::Both("いれかえ: スロットを えらんで キャラを おす", "Swap: pick a slot, then a character"),
                  24, palette::Earth)
      .align = ui::TextAlign::Left;
  engine::Node& pool = layout::AddNode(swap, "swapPool", {16, 40, 800, 240});
  auto& grid = pool.AddComponent<ui::Grid>();
  // Wide enough for a labelled cost in either language.
  grid.cellSize = {92, 112};
  grid.spacing = {8, 8};
  auto& selector = root.AddComponent<PlayerUI>();
  // The picker works on the slots made above, so they have to exist before it is wired: the first
  // as boss, the others as members, in slot order.
  selector.ChoosedBoss = m.yourTeamUI[0]->node().Ref();
  for (size_t i = 1; i < m.yourTeamUI.size(); ++i) selector.ChoosedMobs.push_back(m.yourTeamUI[i]->node().Ref());
  selector.SelectorParent = pool.Ref();
  // Two rows of eight fill the pool: 8 * 92 + 7 * 8 = 792 of 800 across and 2 * 112 + 8 = 232 of
  // 240 down.
  selector.perPage = 16;
  selector.PrevPageButton = layout::AddButton(swap, "swapPrevPage", {624, 4, 64, 36}, "<", {}, 24).node().Ref();
  selector.PageText = layout::AddText(swap, "swapPage", {688, 4, 64, 36}, "", 24).node().Ref();
  selector.NextPageButton = layout::AddButton(swap, "swapNextPage", {752, 4, 64, 36}, ">", {}, 24).node().Ref();
  m._yourTeamSelector = &selector;
  // Over the swap panel only: the player's own team stays in sight before the first scout.
  engine::Node& block =
      layout::AddPanel(root, "yourTeamSelectBlock", {32, 416, 832, 288}, palette::Stone, {.blocksPointers = true});
  layout::AddText(block, "yourTeamSelectBlockText", {32, 96, 768, 96},
                  layout::Both("かつと あいてを スカウトできるよ。スカウトした キャラと いれかえられるよ",
                               "Win to scout a rival; scouted characters can be swapped in here."),
                  28, palette::White);
  m._yourTeamSelectBlock = block.Ref();

  engine::Node& status = layout::AddPanel(root, "statusPanel", {896, 16, 352, 448}, palette::Paper);
  m.shikakuCountText = &layout::AddText(status, "shikakuCountText", {16, 16, 320, 72}, "", 48, kHeading);
  layout::AddText(status, "lastLifeLabel", {16, 104, 320, 40}, layout::Both("しろの のこり", "Castle life"), 28,
                  palette::Earth);
  m.lastLifeText = &layout::AddText(status, "lastLifeText", {16, 144, 320, 64}, "", 48);
  layout::AddText(status, "nowScoreLabel", {16, 224, 320, 40}, layout::Both("スコア", "Score"), 28, palette::Earth);
  m.nowScoreText = &layout::AddText(status, "nowScoreText", {16, 264, 320, 64}, "", 48);
  m.scoreAddText = &layout::AddText(status, "scoreAddText", {16, 336, 320, 64}, "", 32, palette::Forest);
  layout::AddText(status, "scoreAddNote", {16, 396, 320, 32},
                  layout::Both("つぎに かつと ふえる スコア", "what the next win adds"), 16, palette::Earth);
  m.rivalNoteText = &layout::AddText(root, "rivalNoteText", {896, 468, 352, 64}, "", 16, palette::Gold);
  m.rivalNoteText->shadow = true;
  m.leaveButton =
      &layout::AddButton(root, "leaveButton", {896, 536, 352, 56}, layout::Both("タイトルへ", "To title"), {}, 32);

  m.playButton = &layout::AddButton(root, "playButton", {896, 600, 352, 96}, layout::Both("たたかう", "Fight"), {}, 44);
  m.playButton->fill = palette::Gold;
  m.playButton->shortcut = engine::Key::Return;
}

void Self::Start() {
  engine::Engine* owner = &engine();
  // Wired before the profile is read: both buttons sit in the loading panel, and the panel is also
  // what shows when reading fails.
  retryButton->AddListener([this] { StartFetch(); });
  backToTitleButton->AddListener([owner] { shell::SceneChanger::Of(*owner).GoToTitle(); });
  GauntletScreens::OneShot(*leaveButton, [owner] { shell::SceneChanger::Of(*owner).GoToTitle(); });
  playButton->node().SetActive(false);
  auto run = GauntletScreens::ProfileRun(engine());
  if (!run) {
    engine::Log::Error(run.message());
    layout::SetActive(loadingObject, true);
    loadingText->SetText(layout::Both("データが よめないよ", "Your saved data cannot be read."));
    // Another fetch of rivals would not bring the profile back, so only the way to the title is
    // left.
    retryButton->node().SetActive(false);
    return;
  }
  const store::StrategyBattleOnlineData& d = run->Data();
  // No run goes on here (none started, or it has ended): the entry knows where it stands.
  const OnlineStatus status = d.GetStatus();
  if (status == OnlineStatus::StandBy || status == OnlineStatus::BattleStart || status == OnlineStatus::BattleLose) {
    GauntletScreens::Load(engine(), shell::scene::StrategyBattleOnlineTitle);
    return;
  }
  lastLifeText->SetText(std::to_string(d.GetYourTeamHitPoint()));
  // Wins so far plus the coming battle: 0 wins reads "Battle 1", 3 wins "Battle 4".
  const std::string battle = std::to_string(d.GetConsecutiveWins() + 1);
  shikakuCountText->SetText(layout::Both("だい" + battle + "せん", "Battle " + battle));
  nowScoreText->SetText(std::to_string(d.GetScore()));
  scoreAddText->SetText("SCORE +" + std::to_string(d.GetNextScore()));
  ShowYourTeam();
  // Rivals already stored are shown again instead of being replaced by others; a fetch runs only
  // without a full six.
  if (auto stored = run->StoredRivals()) {
    layout::SetActive(loadingObject, false);
    ShowRivals(*stored);
  } else {
    StartFetch();
  }
}

void Self::Update(float) {
  // Runs the answers that other threads have posted. It comes before the time check, so an answer
  // already in the queue is handled first even when the limit has just passed.
  callbacks->Drain();
  if (fetch_) fetch_->Update(engine().clock().NowTicks());
}

void Self::ShowYourTeam() {
  auto run = GauntletScreens::ProfileRun(engine());
  if (!run) return;
  GauntletTeam team = run->YourTeam();
  if (team.samples)
    rivalNoteText->SetText(layout::Both("チームが よめないので みほんの キャラで たたかうよ",
                                        "Your team could not be read; sample characters stand in."));
  for (size_t i = 0; i < yourTeamUI.size(); ++i)
    yourTeamUI[i]->Init(i < team.charactors.size() ? team.charactors[i] : nullptr,
                        std::function<void(core::CharactorPtr)>{}, true);
  // With nobody scouted the cover stays on and the picker is left without Init.
  Charactors scouted = run->Data().GetYourTeamScouted();
  layout::SetActive(_yourTeamSelectBlock, scouted.empty());
  if (scouted.empty()) return;
  // The swap holds for this battle only: the picker's writes go nowhere, the slots keep the choice.
  core::CharactorPtr boss = yourTeamUI[0]->GetCharactor();
  Charactors members;
  for (size_t i = 1; i < yourTeamUI.size(); ++i) members.push_back(yourTeamUI[i]->GetCharactor());
  // The run's own team is in the pool as well, so a member swapped out can be brought back.
  Charactors pool = team.charactors;
  pool.insert(pool.end(), scouted.begin(), scouted.end());
  _yourTeamSelector->Init([boss] { return boss; }, [](core::CharactorPtr) {}, [members] { return members; },
                          [](Charactors) {}, std::move(pool), {}, 2);
}

void Self::StartFetch() {
  // Without this reset ShowRivals would return at its guard and the new rivals would not appear.
  rivalsShown_ = false;
  playButton->node().SetActive(false);
  layout::SetActive(loadingObject, true);
  loadingText->SetText(layout::Both("あいてを さがしているよ…", "Looking for rivals…"));
  loadingText->color = palette::Ink;
  auto run = GauntletScreens::ProfileRun(engine());
  // If these cannot be read the search goes on, with only the run's team and scouted characters to
  // exclude.
  auto own = store::Repository::GetCharactors();
  if (!own) engine::Log::Warning("gauntlet: the own characters cannot be read: " + own.message());
  std::set<std::string> excluded = run ? run->ExcludedRivalIds(own ? *own : Charactors{}) : std::set<std::string>{};
  for (auto* slot : yourTeamUI)
    if (auto shown = slot->Shown()) excluded.insert(shown->id);
  // The store may answer after the screen has gone; the weak pointer then fails to lock and the
  // action is dropped instead of run.
  std::weak_ptr<engine::MainThreadQueue> queue = callbacks;
  fetch_ = std::make_unique<RivalFetch>(
      [](int count, std::function<void(Result<Charactors>)> done) {
        store::Repository::CallbackRandomCharactorsFromRemote(count, std::move(done));
      },
      [queue](std::function<void()> action) {
        if (auto q = queue.lock()) q->Post(std::move(action));
      });
  // Capturing this holds because the screen owns fetch_ and the callback runs inside Update.
  fetch_->Start(std::move(excluded), engine().clock().NowTicks(),
                [this](Result<RivalFetch::Rivals> rivals) { OnRivals(std::move(rivals)); });
}

void Self::OnRivals(Result<RivalFetch::Rivals> rivals) {
  // The loading panel stays up with the message and the retry button, and play stays hidden, so
  // StartFetch can be run again.
  if (!rivals) {
    loadingText->SetText(layout::Both("あいてが みつからなかったよ。もういちど ためしてね",
                                      "No rivals could be fetched. Please try again."));
    loadingText->color = palette::Fire;
    return;
  }
  layout::SetActive(loadingObject, false);
  if (rivals->samples > 0) {
    const std::string n = std::to_string(rivals->samples);
    rivalNoteText->SetText(layout::Both("オンラインの あいてが たりないので みほんの キャラが " + n + "たい はいったよ",
                                        n + " sample characters stand in for rivals the online pool could not give."));
  }
  ShowRivals(rivals->charactors);
}

void Self::ShowRivals(const Charactors& rivals) {
  if (rivalsShown_) return;
  rivalsShown_ = true;
  // The press handlers hold the node reference instead of this, and check that it still leads to a
  // node.
  engine::NodeRef parent = uiParent;
  for (size_t i = 0; i < rivalTeamUI.size(); ++i) {
    core::CharactorPtr rival = i < rivals.size() ? rivals[i] : nullptr;
    // A sample is nobody's drawing: nothing to like or report, so its slot is not pressable.
    const bool rateable = rival && !RivalFetch::IsSample(*rival);
    rivalTeamUI[i]->Init(
        std::move(rival),
        [parent](core::CharactorPtr c) {
          engine::Node* under = parent.Get();
          if (!under || !c || RivalFetch::IsSample(*c)) return;
          // Laid out for the whole screen already: no enlarging here.
          shell::RateWindow::Show(*under, std::move(c));
        },
        true);
    rivalTeamUI[i]->SetInteractable(rateable);
  }
  // Play is armed only with a readable profile. A failure to store the rivals is logged and does
  // not hold the battle back.
  auto run = GauntletScreens::ProfileRun(engine());
  if (!run) return;
  if (Status s = run->DecideRivalTeam(rivals); !s) engine::Log::Error("gauntlet: " + s.message());
  ArmPlayButton();
}

void Self::ArmPlayButton() {
  playButton->node().SetActive(true);
  playButton->interactable = true;
  // OneShot adds a listener at each call, and Play sets interactable again when it fails, so a
  // leftover listener would run Play twice on one press.
  playButton->onClick.clear();
  GauntletScreens::OneShot(*playButton, [this] { Play(); });
}

void Self::Play() {
  // Read from the slots and not from the record, so swaps count. Both teams need at least a boss,
  // as won uses front() and begin() + 1.
  const Charactors rivals = CopiesIn(rivalTeamUI);
  const Charactors yours = CopiesIn(yourTeamUI);
  engine::Engine* owner = &engine();
  // The three callbacks may run when this screen has gone, so they hold the engine and, for a win,
  // copies of the teams, but not this, and they make the run anew.
  auto started = [owner] {
    if (auto run = GauntletScreens::ProfileRun(*owner)) (void)run->StartBattle();
  };
  auto won = [owner, rivals, yours](shell::SceneChanger::StrategyResult result) {
    if (auto run = GauntletScreens::ProfileRun(*owner)) (void)run->WinBattle(result.yourRemainLife());
    shell::SceneChanger::Of(*owner).GoToStrategyBattleEndOnline(
        rivals.front(), yours.front(), {rivals.begin() + 1, rivals.end()}, {yours.begin() + 1, yours.end()}, result);
  };
  auto lost = [owner] {
    if (auto run = GauntletScreens::ProfileRun(*owner)) (void)run->LoseBattle();
    GauntletScreens::Load(*owner, shell::scene::StrategyBattleOnlineResult);
  };
  // OneShot has switched the button off already, so a start that fails switches it on again for
  // another try.
  if (Status s = shell::SceneChanger::Of(engine()).GoToStrategyBattleOnline(rivals, yours, lost, started, won); !s) {
    engine::Log::Error("gauntlet: the battle cannot start: " + s.message());
    playButton->interactable = true;
    return;
  }
  // Reached only when the battle is on its way: the team can no longer change, while after a
  // failure swapping stays open.
  _yourTeamSelector->SetInteractable(false);
}

}  // namespace doodle::strategy::online
