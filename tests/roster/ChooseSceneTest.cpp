/*
 * Drives the character list screen from outside: a test hands entries and actions to
 * CharaChooseInterface::Create, loads the "CharaChoose" scene, steps frames until the items exist,
 * then presses nodes by name and reads texts and items back. Create has to come before Load,
 * because the screen takes its list and its actions from there; loaded without it, the screen
 * lists stored characters and samples instead. Actions passed by the tests write into backs,
 * selected and details, so a press is judged by what its caller received.
 */
#include <string>
#include <vector>

#include "roster/ChooseManager.h"
#include "roster/RosterFixture.h"
#include "shell/CharaChoosesCharactor.h"
#include "store/Repository.h"

namespace doodle::roster::testing {
namespace {

// Entry i has rank i + 1, rating 1500 + i and the id "c" + i, so entry 12 is c12, rank 13, rated
// 1512. Tests work out from this which character a page must show.
std::vector<shell::CharaChoosesCharactor> Entries(int count) {
  std::vector<shell::CharaChoosesCharactor> list;
  for (int i = 0; i < count; ++i) list.emplace_back(i + 1, 1500 + i, Chara("c" + std::to_string(i)));
  return list;
}

class ChooseSceneTest : public RosterTest {
 protected:
  // Loads the scene anew on each call, so a caller opening it in a loop takes the returned
  // reference again each time. The three frames let the first page's items be created before the
  // manager is handed out.
  ChooseManager& Open(std::vector<shell::CharaChoosesCharactor> entries, bool withSelect = true) {
    shell::CharaChooseInterface::Create(
        [this] { ++backs; }, std::move(entries),
        withSelect ? [this](core::CharactorPtr c) { selected.push_back(c->id); }
                   : std::function<void(core::CharactorPtr)>{},
        [this](std::shared_ptr<shell::CharaDetailInterface> d) { details.push_back(d); });
    EXPECT_TRUE(scene.Load("CharaChoose"));
    scene.StepFrames(3);
    return *scene.engine().FindComponent<ChooseManager>();
  }
  // Opens a listed character's detail and deletes it there, answering yes.
  void DeleteThroughTheDetail(const std::string& item) {
    // A failed ASSERT only leaves this helper, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(scene.Press(item + "/Detail"));
    // The detail is a scene of its own; its buttons can be pressed only after it has loaded.
    scene.StepFrames(10);
    ASSERT_TRUE(scene.Press("DeleteButton"));
    ASSERT_TRUE(scene.Press("ConfirmYes"));
    scene.StepFrames(3);
  }
  std::vector<std::string> ItemNames(ChooseManager& manager) {
    std::vector<std::string> names;
    for (auto* item : manager.Items()) names.push_back(item->charactor()->name);
    return names;
  }

  int backs = 0;
  std::vector<std::string> selected;
  std::vector<std::shared_ptr<shell::CharaDetailInterface>> details;
};

// Pages round up: 11 entries give 2 pages with 1 item on the last, 10 fill one page exactly, and 0
// still count as one page, shown as "1/1" beside the empty panel.
TEST_F(ChooseSceneTest, PagesOfTenWithoutAnEmptyLastPage) {
  struct Case {
    int entries, pages, lastPageItems;
  };
  for (Case c : {Case{0, 1, 0}, Case{10, 1, 10}, Case{11, 2, 1}, Case{25, 3, 5}}) {
    SCOPED_TRACE(c.entries);
    ChooseManager& manager = Open(Entries(c.entries));
    EXPECT_EQ(manager.PageCount(), c.pages);
    EXPECT_EQ(TextOf("Pager/Text"), "1/" + std::to_string(c.pages));
    EXPECT_EQ(manager.Items().size(), static_cast<size_t>(std::min(c.entries, 10)));
    EXPECT_FALSE(Interactable("Pager/Prev"));
    EXPECT_EQ(Interactable("Pager/Next"), c.pages > 1);
    EXPECT_EQ(Active("EmptyPanel"), c.entries == 0);
    // Starts at 2 because page 1 is already open: 25 entries need two presses to reach page 3, and
    // a single page needs none.
    for (int page = 2; page <= c.pages; ++page) ASSERT_TRUE(scene.Press("Pager/Next"));
    scene.StepFrames(2);
    EXPECT_EQ(manager.Items().size(), static_cast<size_t>(c.entries == 0 ? 0 : c.lastPageItems));
    EXPECT_FALSE(Interactable("Pager/Next"));
    EXPECT_EQ(Interactable("Pager/Prev"), c.pages > 1);
    if (c.entries == 25) {
      // Page 3 begins at index (3 - 1) * 10 = 20.
      EXPECT_EQ(manager.Items().front()->charactor()->id, "c20");
    }
  }
}

// Only the second page's c10 to c19 may remain. If the first page's creation went on after the
// turn, its items would be added to the same grid.
TEST_F(ChooseSceneTest, PageChangeCancelsThePreviousPagesCreation) {
  shell::CharaChooseInterface::Create([] {}, Entries(25), nullptr);
  ASSERT_TRUE(scene.Load("CharaChoose"));
  // Page 1's creation is still waiting for its first frame when the player turns the page.
  scene.Get<engine::ui::Button>("Pager/Next")->Click();
  scene.StepFrames(3);
  auto& manager = *scene.engine().FindComponent<ChooseManager>();
  ASSERT_EQ(manager.Items().size(), 10u);
  EXPECT_EQ(manager.Items().front()->charactor()->id, "c10");
  // Counted apart from Items(), since a leftover of page 1 could hang in the grid without being in
  // the manager's own list.
  EXPECT_EQ(scene.Find("CharaGrid")->ChildCount(), 10u);
}

TEST_F(ChooseSceneTest, RanksByRatingTiesInStoredOrderScoutedLast) {
  // Stored order differs from rating order on purpose: "low" is stored first but rated lowest.
  // tieA and tieB share 1500, so only their stored order decides between them.
  for (auto [id, rate] : {std::pair{"low", 1400}, {"tieA", 1500}, {"top", 1600}, {"tieB", 1500}}) {
    ASSERT_TRUE(store::Repository::MergeCharactor(Chara(id)));
    ASSERT_TRUE(store::Repository::MergeRate(store::Rate(id, rate, 1)));
  }
  // The scouted character gets no rating. It is displayed with 1500 yet stays behind "low" with
  // 1400, so the displayed figure does not decide its place.
  store::UserInfo::Instance().strategyBattleOnlineData.AddScoutedCharactors({Chara("scout")}, 5);
  auto entries = shell::CharaChoosesCharactor::GetLocalCharactors(true);
  ASSERT_TRUE(entries) << entries.message();
  ChooseManager& manager = Open(*entries);
  EXPECT_EQ(ItemNames(manager), (std::vector<std::string>{"top", "tieA", "tieB", "low", "scout"}));
  EXPECT_EQ(TextOf("Chara0/Rank"), "1");
  EXPECT_EQ(TextOf("Chara0/Rate"), "1600");
  EXPECT_EQ(TextOf("Chara4/Rank"), "5");
  EXPECT_EQ(TextOf("Chara4/Rate"), "1500");  // no rating of its own
}

TEST_F(ChooseSceneTest, ItemsArePlacedInTheFrameTheyAreCreated) {
  shell::CharaChooseInterface::Create([] {}, Entries(3), [this](core::CharactorPtr c) { selected.push_back(c->id); });
  ASSERT_TRUE(scene.Load("CharaChoose"));
  while (!scene.Find("Chara2")) scene.StepFrames(1);
  // No frame passes between the item's creation and this press. If items got their place only in a
  // later layout step, they could still lie on top of each other here and the press could reach
  // another one.
  ASSERT_TRUE(scene.Press("Chara0/Select"));
  EXPECT_EQ(selected, std::vector<std::string>{"c0"}) << "a tap in the creation frame hits the item drawn there";
}

TEST_F(ChooseSceneTest, SelectDetailAndBackGoThroughTheCallersActions) {
  auto entries = Entries(3);
  // Rank 0 and rate 0 mean unrated: the item shows "-" and 1500, while the detail receives the raw
  // 0.
  entries[1] = shell::CharaChoosesCharactor(0, 0, Chara("unrated"));
  Open(entries);
  ASSERT_TRUE(scene.Press("Chara2/Select"));
  EXPECT_EQ(selected, std::vector<std::string>{"c2"});
  EXPECT_EQ(TextOf("Chara1/Rate"), "1500");
  EXPECT_EQ(TextOf("Chara1/Rank"), "-");
  ASSERT_TRUE(scene.Press("Chara1/Detail"));
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0]->charactor->id, "unrated");
  EXPECT_EQ(details[0]->rate, 0);
  EXPECT_FALSE(details[0]->onBackButton);
  ASSERT_TRUE(scene.Press("BackButton"));
  EXPECT_EQ(backs, 1);
}

TEST_F(ChooseSceneTest, ViewOnlyRosterOpensTheDetailOverItselfAndKeepsItsPage) {
  // Without a select action the items hide their Select button, and without a detail action the
  // roster opens the detail scene itself.
  shell::CharaChooseInterface::Create([] {}, Entries(15), nullptr);
  ASSERT_TRUE(scene.Load("CharaChoose"));
  ASSERT_TRUE(scene.Press("Pager/Next"));
  scene.StepFrames(2);
  EXPECT_FALSE(Active("Chara10/Select"));
  // Items are named by their index in the whole list, not on the page: page 2 of 15 entries holds
  // Chara10 to Chara14.
  ASSERT_TRUE(scene.Press("Chara12/Detail"));
  scene.StepFrames(10);
  ASSERT_TRUE(scene.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_EQ(TextOf("nameText"), "c12");
  EXPECT_EQ(TextOf("rateText"), "1512");
  ASSERT_TRUE(scene.Press("DetailBackButton"));
  scene.StepFrames(2);
  EXPECT_FALSE(scene.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_EQ(scene.engine().scenes().ActiveSceneName(), "CharaChoose");
  // Page 2 is still open after the detail closes, so the list stayed as it was underneath.
  EXPECT_EQ(TextOf("Pager/Text"), "2/2");
  EXPECT_TRUE(Active("Chara12/Detail"));
}

TEST_F(ChooseSceneTest, DeletingFromTheDetailReturnsToTheListWithoutIt) {
  std::vector<shell::CharaChoosesCharactor> entries = Entries(11);
  for (const auto& entry : entries) ASSERT_TRUE(store::Repository::MergeCharactor(entry.charactor));
  // Only c10 is entered online; this is what adds the second half of the notice expected below.
  ASSERT_TRUE(store::Repository::AddChallanger(entries[10].charactor->id));
  shell::CharaChooseInterface::Create([] {}, std::move(entries), nullptr);
  ASSERT_TRUE(scene.Load("CharaChoose"));
  // With eleven entries c10 stands alone on page 2, so deleting it leaves ten entries and a single
  // page.
  ASSERT_TRUE(scene.Press("Pager/Next"));
  scene.StepFrames(2);
  ASSERT_NO_FATAL_FAILURE(DeleteThroughTheDetail("Chara10"));
  EXPECT_FALSE(scene.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_EQ(scene.engine().scenes().ActiveSceneName(), "CharaChoose");
  auto& manager = *scene.engine().FindComponent<ChooseManager>();
  EXPECT_EQ(manager.charactors.size(), 10u);
  EXPECT_EQ(TextOf("Pager/Text"), "1/1");  // the emptied last page is gone
  EXPECT_EQ(TextOf("NoticeText"), "c10 is deleted; its online entry is withdrawn.");
  // A tenth of a second past the limit, so that rounding in the stepped frames cannot leave the
  // notice up.
  scene.StepSeconds(ChooseManager::kNoticeSeconds + 0.1);
  EXPECT_FALSE(Active("NoticePanel"));
}

TEST_F(ChooseSceneTest, DeletingOneNeverEnteredOnlineSpeaksOfNoOnlineEntry) {
  std::vector<shell::CharaChoosesCharactor> entries = Entries(1);
  ASSERT_TRUE(store::Repository::MergeCharactor(entries[0].charactor));
  shell::CharaChooseInterface::Create([] {}, std::move(entries), nullptr);
  ASSERT_TRUE(scene.Load("CharaChoose"));
  scene.StepFrames(2);
  ASSERT_NO_FATAL_FAILURE(DeleteThroughTheDetail("Chara0"));
  EXPECT_EQ(TextOf("NoticeText"), "c0 is deleted.");
  // The fixture notes here each id whose online removal the repository asks for; an empty list
  // shows that none was asked for.
  EXPECT_TRUE(removedRemote_.empty());
}

TEST_F(ChooseSceneTest, ArrowsTurnPagesAndEscapeClosesTheDetailBeforeTheRoster) {
  shell::CharaChooseInterface::Create([this] { ++backs; }, Entries(15), nullptr);
  ASSERT_TRUE(scene.Load("CharaChoose"));
  scene.PressKey(engine::Key::Right);
  scene.StepFrames(2);
  EXPECT_EQ(TextOf("Pager/Text"), "2/2");
  scene.PressKey(engine::Key::Left);
  scene.StepFrames(2);
  EXPECT_EQ(TextOf("Pager/Text"), "1/2");
  ASSERT_TRUE(scene.Press("Chara3/Detail"));
  scene.StepFrames(10);
  ASSERT_TRUE(scene.engine().scenes().IsLoaded("CharaDetail"));
  // With the detail open, Escape must reach only the detail; backs stays 0 until a second press,
  // when the roster is on top again.
  scene.PressKey(engine::Key::Escape);
  scene.StepFrames(2);
  EXPECT_FALSE(scene.engine().scenes().IsLoaded("CharaDetail"));
  EXPECT_EQ(backs, 0);
  scene.PressKey(engine::Key::Escape);
  EXPECT_EQ(backs, 1);
}

TEST_F(ChooseSceneTest, EmptyRosterOffersADrawing) {
  Open({});
  EXPECT_TRUE(Active("EmptyPanel"));
  ASSERT_TRUE(scene.Press("DrawButton"));
  scene.StepFrames(10);
  EXPECT_EQ(scene.engine().scenes().ActiveSceneName(), "Paint");
}

TEST_F(ChooseSceneTest, OpenedDirectlyListsStoredCharactersThenSamples) {
  ASSERT_TRUE(store::Repository::MergeCharactor(Chara("mine")));
  ASSERT_TRUE(store::Repository::MergeRate(store::Rate("mine", 1700, 1)));
  ASSERT_TRUE(scene.Load("CharaChoose"));
  scene.StepFrames(3);
  auto& manager = *scene.engine().FindComponent<ChooseManager>();
  EXPECT_EQ(manager.charactors.size(), 1u + ChooseManager::kSampleCount);
  // One stored character and the samples fill 11 pages, which holds for 101 to 110 entries in all.
  // Changing kSampleCount beyond 100 to 109 changes this number.
  EXPECT_EQ(manager.PageCount(), 11);
  EXPECT_EQ(TextOf("Chara0/Rate"), "1700");
  // The samples continue the ranking after the player's own character.
  EXPECT_EQ(TextOf("Chara1/Rank"), "2");
  EXPECT_FALSE(Active("Chara0/Select"));
}

}  // namespace
}  // namespace doodle::roster::testing
