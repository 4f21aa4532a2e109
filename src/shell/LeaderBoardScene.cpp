/*
 * Shows the ranking as a card over the current screen. Build lays out the texts and hands them to
 * LeaderBoardScreen, which asks the installed game services for one page in Start and fills the
 * texts in Update once the answer is there. The answer crosses to the main thread through a queue
 * owned by the screen, so no text is touched from the service's thread. Until then, or when no
 * services are installed or the read fails, the status line tells the player what is going on.
 */
#include "shell/LeaderBoardScene.h"

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "sceneutil/Layout.h"
#include "shell/LeaderBoardManager.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::shell {

namespace layout = sceneutil::layout;
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;

// Makes one line of the board: rank 3, name "Ann" and score 120 give "3.  Ann  120P". A nameless
// player is shown by the first four characters of the id, or by the whole id if it is shorter.
ui::TextValue Row(const LeaderboardEntry& entry, bool own) {
  // Points as the gauntlet shows them everywhere else.
  auto row = [&](const std::string& name) {
    return std::to_string(entry.rank) + ".  " + name + "  " + std::to_string(entry.score) + "P";
  };
  // The game sends no names, so the player's own row would be one more "Player-1a2b" among strangers.
  if (own && entry.name.empty()) return ui::MultilingualText{row("あなた"), row("You")};
  return row(entry.name.empty() ? "Player-" + entry.playerId.substr(0, 4) : entry.name);
}

// Keeps references to texts and nodes that Build created in the same scene, so it must not outlive
// them.
class LeaderBoardScreen : public engine::Behaviour {
 public:
  LeaderBoardScreen(std::vector<ui::Text*> rows, engine::Node& ownBand, ui::Text& own, ui::Text& status)
      : rows_(std::move(rows)), ownBand_(ownBand), own_(own), status_(status) {}

  void Start() override {
    // An empty gold band under "could not be read" looked like a button that does nothing.
    ownBand_.SetActive(false);
    GameServices* services = LeaderBoardManager::Of(engine()).Services();
    // Nothing is requested on this path, so Update finds its queue empty and this message stays.
    if (!services) {
      status_.SetText(ui::MultilingualText{"ランキングに つながりません", "The ranking cannot be reached"});
      return;
    }
    status_.SetText(ui::MultilingualText{"よみこみちゅう…", "Loading…"});
    // The callback gets the queue weakly: if the board is closed before the answer comes, the lock
    // fails and the answer is dropped. The page is shared, so queued work can write it without
    // holding the screen itself.
    std::weak_ptr<engine::MainThreadQueue> queue = queue_;
    auto page = page_;
    services->LoadBoard(LeaderBoardManager::Of(engine()).LeaderboardId(), LeaderBoardScene::kTopCount,
                        [queue, page](Result<LeaderboardPage> result) {
                          auto alive = queue.lock();
                          if (!alive) return;
                          // Only the queued work writes the page, and it runs inside Drain in
                          // Update, so the page needs no lock.
                          alive->Post([page, result = std::move(result)] { *page = result; });
                        });
  }

  void Update(float) override {
    LeaderBoardManager::Of(engine()).Pump();  // the platform hands its answers to the main thread there
    // Work in the queue means a new answer, so the texts are set once per answer and not on each
    // frame.
    if (queue_->Drain() == 0 || !*page_) return;
    const Result<LeaderboardPage>& result = **page_;
    if (!result) {
      status_.SetText(ui::MultilingualText{"ランキングを よめませんでした", "The ranking could not be read"});
      return;
    }
    status_.SetText(result->top.empty() ? ui::TextValue(ui::MultilingualText{"まだ だれも いません", "No scores yet"})
                                        : ui::TextValue(""));
    ownBand_.SetActive(true);
    for (size_t i = 0; i < rows_.size(); ++i) {
      // The index is tested first because the page may hold fewer entries than there are rows. The
      // player's row is found by id, since equal scores can share a rank.
      const bool own = i < result->top.size() && result->own && result->top[i].playerId == result->own->playerId;
      rows_[i]->SetText(i < result->top.size() ? Row(result->top[i], own) : ui::TextValue(""));
      rows_[i]->color = own ? palette::Sea : palette::Ink;
    }
    // The player's own entry comes separately from the top list, so the band can show a place
    // below the last visible row.
    if (result->own)
      own_.SetText(ui::MultilingualText{
          "あなた: " + std::to_string(result->own->rank) + "い (" + std::to_string(result->own->score) + "P)",
          "You: #" + std::to_string(result->own->rank) + " (" + std::to_string(result->own->score) + "P)"});
    else
      own_.SetText(ui::MultilingualText{"あなたの スコアは まだ ありません", "You have no score yet"});
  }

 private:
  std::vector<ui::Text*> rows_;
  engine::Node& ownBand_;
  ui::Text& own_;
  ui::Text& status_;
  // The only lasting strong reference to the queue; when the screen goes, pending callbacks can no
  // longer lock it.
  std::shared_ptr<engine::MainThreadQueue> queue_ = std::make_shared<engine::MainThreadQueue>();
  // Empty until the first answer; after that the Result inside says whether the read succeeded.
  std::shared_ptr<std::optional<Result<LeaderboardPage>>> page_ =
      std::make_shared<std::optional<Result<LeaderboardPage>>>();
};

void Build(engine::SceneContext& context) {
  context.sortOrder = LeaderBoardScene::kSortOrder;
  engine::Node& root = context.root;
  layout::AddBackdrop(root, "LeaderBoardBackdrop");
  engine::Node& card =
      layout::AddPanel(root, "LeaderBoardCard", {240, 32, 800, 656}, palette::Paper, {.blocksPointers = true});
  layout::AddText(card, "LeaderBoardTitle", {32, 16, 736, 64}, ui::MultilingualText{"ランキング", "Ranking"}, 48,
                  palette::Sea);
  // What the numbers are: a new player has seen no score anywhere else.
  layout::AddText(card, "LeaderBoardWhat", {32, 76, 736, 32},
                  ui::MultilingualText{"かちぬきの ベストスコア", "Best strategy gauntlet scores"}, 16, palette::Earth);
  std::vector<ui::Text*> rows;
  for (size_t i = 0; i < LeaderBoardScene::kTopCount; ++i) {
    // Eight rows of 48 starting at 112 end at 496, exactly where the own band begins. A larger
    // kTopCount would run into the band unless the layout changes too.
    auto& row = layout::AddText(card, "LeaderBoardRow" + std::to_string(i), {64, 112 + 48.0f * i, 672, 48}, "", 32);
    row.align = ui::TextAlign::Left;
    rows.push_back(&row);
  }
  // Covers 200 to 248, across the second and third rows, which is why Update empties it when there
  // are scores to show.
  auto& status = layout::AddText(card, "LeaderBoardStatus", {32, 200, 736, 48}, "", 32, palette::Stone);
  engine::Node& ownBand = layout::AddPanel(card, "LeaderBoardOwnBand", {32, 496, 736, 56}, palette::Gold);
  auto& own = layout::AddText(ownBand, "LeaderBoardOwn", {16, 4, 704, 48}, "", 32);
  root.AddComponent<LeaderBoardScreen>(std::move(rows), ownBand, own, status);
  // The listener runs long after Build has returned, so it captures the engine pointer and not the
  // context.
  engine::Engine* owner = &context.engine;
  auto& close =
      layout::AddButton(card, "LeaderBoardClose", {560, 568, 208, 64}, ui::MultilingualText{"とじる", "Close"});
  close.fill = palette::Gold;
  close.shortcut = engine::Key::Escape;
  close.AddListener([owner] { (void)owner->scenes().Unload(scene::LeaderBoard); });
}

}  // namespace

void LeaderBoardScene::Register(engine::SceneManager& scenes) {
  scenes.Register(std::string(scene::LeaderBoard), Build);
}

}  // namespace doodle::shell
