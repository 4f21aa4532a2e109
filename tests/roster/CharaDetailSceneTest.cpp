/*
 * Tests the character detail screen: what it shows free of charge, what it sells for coins, and
 * how it guards deletion. Each test but the label table starts by handing a character, an optional
 * rate and a coin count to the screen through Open, then presses buttons or keys and reads back
 * node texts, visibility, the profile and the repository. Coins live in the shared profile
 * instance, so tests can change them behind the screen's back.
 */
#include "roster/CharaDetailManager.h"
#include "roster/RosterFixture.h"
#include "shell/CharaStatusView.h"
#include "store/CharaReleased.h"

namespace doodle::roster::testing {
namespace {

class CharaDetailSceneTest : public RosterTest {
 protected:
  // Coins, character and rate must be in place before the scene loads. The load is checked with
  // EXPECT because a fatal assertion cannot be used in a function that returns a value.
  CharaDetailManager& Open(core::CharactorPtr c, std::optional<int> rate, int coins) {
    store::UserInfo::Instance().coinCount = coins;
    shell::CharaDetailInterface::Create(std::move(c), rate);
    EXPECT_TRUE(scene.Load("CharaDetail"));
    return *scene.engine().FindComponent<CharaDetailManager>();
  }
  std::string Focused() {
    engine::Node* node = scene.engine().focus().Focused();
    return node ? node->name() : "";
  }
  // Drops the profile held in memory first, so the number comes from what was saved. References to
  // the earlier instance must not be used afterwards.
  int SavedCoins() {
    store::UserInfo::Forget();
    return store::UserInfo::Instance().coinCount;
  }
};

TEST_F(CharaDetailSceneTest, FreshCharacterShowsOnlyWhatIsFree) {
  auto c = Chara("fresh", "Fresh");
  // One minute before midnight on the last day of a month: a shift forward of a minute or more
  // would read 2024/02/01.
  c->birthDay = platform::TicksFromDateTime({2024, 1, 31, 23, 59, 0});
  Open(c, std::nullopt, 100);
  EXPECT_EQ(TextOf("nameText"), "Fresh");
  EXPECT_EQ(TextOf("birthdayText"), "2024/01/31");
  EXPECT_EQ(TextOf("shojiCoinCountText"), "100");
  EXPECT_FALSE(TextOf("commentText").empty());
  EXPECT_FALSE(Active("rateGO"));
  // The element is free: the picture shows it anyway.
  EXPECT_EQ(TextOf("ElementName"), "Element: " + shell::chara_status::ElementName(c->MyZokusei()).english);
  // With 100 coins each single reveal is affordable, so every row offers its button and hides its
  // value.
  for (const auto& row : CharaDetailManager::Rows()) {
    EXPECT_TRUE(Active(row.button)) << row.button;
    EXPECT_TRUE(Interactable(row.button)) << row.button;
    EXPECT_FALSE(Active(row.text)) << row.text;
  }
}

TEST_F(CharaDetailSceneTest, RateOfZeroReadsAsTheStartingRateLikeTheRoster) {
  // Zero still counts as a rate and is shown as 1500; only a missing rate hides the field, as in
  // the test above.
  Open(Chara("unrated"), 0, 0);
  EXPECT_TRUE(Active("rateGO"));
  EXPECT_EQ(TextOf("rateText"), "1500");
}

TEST_F(CharaDetailSceneTest, RevealsPayTwentyEachAndStopAtTooFewCoins) {
  auto c = Chara("reveal");
  c->maxHitPoint = 900;
  c->hitPoint = 12;  // the current value must not show
  c->maxSpeedPoint = 40;
  c->speedPoint = 3;
  // 45 coins pay for two reveals: 45 to 25 to 5. The third is out of reach.
  CharaDetailManager& manager = Open(c, 1600, 45);
  ASSERT_TRUE(scene.Press("hitpointReleasButton"));
  EXPECT_EQ(TextOf("hitpointText"), "900");
  EXPECT_FALSE(Active("hitpointReleasButton"));
  // Its bar against the best a drawing can get, 999.
  EXPECT_NEAR(scene.Find("hitpointBarFill")->WorldRect().width,
              scene.Find("hitpointBarTrack")->WorldRect().width * 900 / 999, 0.01f);
  // A bar stays hidden until its own value is bought; paying for hit points does not reveal speed.
  EXPECT_FALSE(Active("speedpointBarFill"));
  ASSERT_TRUE(scene.Press("speedpointReleaseButton"));
  EXPECT_EQ(TextOf("speedpointText"), "40");
  EXPECT_EQ(TextOf("shojiCoinCountText"), "5");
  EXPECT_FALSE(Interactable("rareReleasButton"));
  // The manager refuses by itself and does not rely on the disabled button; an unknown name is
  // refused too. Neither call may take coins, so 5 remain.
  EXPECT_FALSE(manager.ReleaseStatus("rare"));  // asked anyway
  EXPECT_FALSE(manager.ReleaseStatus("nonsense"));
  EXPECT_EQ(SavedCoins(), 5);
  auto released = store::Repository::GetCharaReleased();
  ASSERT_TRUE(released);
  // Reveals are stored per character under its id, one flag for each value.
  auto one = released->GetOne("reveal");
  EXPECT_TRUE(one.hitpointReleased && one.speedpointReleased);
  EXPECT_FALSE(one.rareReleased);
}

TEST_F(CharaDetailSceneTest, CoinsSpentElsewhereAreCheckedAtThePress) {
  // Exactly 20 coins are enough, so the button starts enabled.
  Open(Chara("late"), std::nullopt, 20);
  ASSERT_TRUE(Interactable("rareReleasButton"));
  store::UserInfo::Instance().coinCount = 10;  // spent since the screen was drawn
  // The button still takes the press because it was drawn with 20 coins; the reveal itself checks
  // the balance again, leaving the 10 coins and the button as they were.
  ASSERT_TRUE(scene.Press("rareReleasButton"));
  EXPECT_EQ(store::UserInfo::Instance().coinCount, 10);
  EXPECT_TRUE(Active("rareReleasButton"));
}

TEST_F(CharaDetailSceneTest, RankLabels) {
  // Ranks 0 to 10 have labels; the neighbours on both sides, -1 and 11, give an empty text instead
  // of reading past the table's ends.
  const std::pair<int, const char*> cases[] = {{0, "F"},          {3, "C"}, {8, "SSS"}, {9, "Ultra!"},
                                               {10, "Perfect!!"}, {11, ""}, {-1, ""}};
  for (auto [rank, label] : cases) EXPECT_EQ(CharaDetailManager::RankLabel(rank), label) << rank;
  auto c = Chara("ranked");
  Open(c, std::nullopt, 20);
  ASSERT_TRUE(scene.Press("rareReleasButton"));
  EXPECT_EQ(TextOf("rareText"), CharaDetailManager::RankLabel(c->GetRank()));
}

TEST_F(CharaDetailSceneTest, DeleteAsksFirstAndWithdrawsTheOnlineCopy) {
  auto c = Chara("entered");
  ASSERT_TRUE(store::Repository::MergeCharactor(c));
  // The character is stored locally and also entered as a challenger, so the deletion has an
  // online copy to withdraw.
  ASSERT_TRUE(store::Repository::AddChallanger("entered"));
  Open(c, 1500, 0);
  ASSERT_TRUE(scene.Press("DeleteButton"));
  EXPECT_TRUE(Active("ConfirmPanel"));
  ASSERT_TRUE(scene.Press("ConfirmNo"));
  EXPECT_FALSE(Active("ConfirmPanel"));
  // The star unwraps the repository's result; the pointer inside tells whether the character is
  // still there.
  EXPECT_TRUE(*store::Repository::GetCharactor("entered"));
  EXPECT_TRUE(removedRemote_.empty());

  ASSERT_TRUE(scene.Press("DeleteButton"));
  ASSERT_TRUE(scene.Press("ConfirmYes"));
  EXPECT_FALSE(*store::Repository::GetCharactor("entered"));
  // Exactly one withdrawal is expected, from the confirmed deletion and not from the cancelled
  // one.
  EXPECT_EQ(removedRemote_, std::vector<std::string>{"entered"});
  scene.StepFrames(10);
  EXPECT_EQ(scene.engine().scenes().ActiveSceneName(), "Title");
}

TEST_F(CharaDetailSceneTest, EscapeCancelsTheDeleteQuestionAndReturnNeverDeletes) {
  auto c = Chara("kept");
  ASSERT_TRUE(store::Repository::MergeCharactor(c));
  Open(c, 1500, 0);
  ASSERT_TRUE(scene.Press("DeleteButton"));
  scene.PressKey(engine::Key::Return);  // deleting takes the button itself
  EXPECT_TRUE(Active("ConfirmPanel"));
  scene.PressKey(engine::Key::Escape);
  EXPECT_FALSE(Active("ConfirmPanel"));
  // Ten frames give a scene change time to happen, which proves that the first Escape closed only
  // the question. The second one leaves the screen, and the character is still stored.
  scene.StepFrames(10);
  EXPECT_EQ(scene.engine().scenes().ActiveSceneName(), "CharaDetail");
  EXPECT_TRUE(*store::Repository::GetCharactor("kept"));
  scene.PressKey(engine::Key::Escape);
  scene.StepFrames(10);
  EXPECT_NE(scene.engine().scenes().ActiveSceneName(), "CharaDetail");
  EXPECT_TRUE(*store::Repository::GetCharactor("kept"));
}

TEST_F(CharaDetailSceneTest, TheKeyboardOpensTheDeleteQuestionOnCancel) {
  auto c = Chara("kept");
  ASSERT_TRUE(store::Repository::MergeCharactor(c));
  Open(c, 1500, 0);
  scene.PressKey(engine::Key::Tab);
  EXPECT_EQ(Focused(), "DetailBackButton") << "the first key press lands on leaving, not on deleting";
  // The limit of 30 presses keeps a button that cannot be reached from hanging the test; the
  // assertion after the loop reports it.
  for (int i = 0; i < 30 && Focused() != "DeleteButton"; ++i) scene.PressKey(engine::Key::Tab);
  ASSERT_EQ(Focused(), "DeleteButton");
  // Opened from the keyboard, the question puts the focus on No, so a second Return cancels
  // instead of deleting.
  scene.PressKey(engine::Key::Return);
  ASSERT_TRUE(Active("ConfirmPanel"));
  EXPECT_EQ(Focused(), "ConfirmNo");
  scene.PressKey(engine::Key::Return);
  EXPECT_FALSE(Active("ConfirmPanel"));
  EXPECT_TRUE(*store::Repository::GetCharactor("kept"));
}

TEST_F(CharaDetailSceneTest, NoDeleteForCharactersThatAreNotThePlayers) {
  // Unlike in the delete tests, this character is not merged into the local store here and comes
  // without a rate.
  Open(Chara("someone-else"), std::nullopt, 0);
  EXPECT_FALSE(Active("DeleteButton"));
}

}  // namespace
}  // namespace doodle::roster::testing
