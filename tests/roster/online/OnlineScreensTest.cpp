/*
 * Plays through the online hub, which looks for an opponent for an entered character, and the
 * entry screen, which uploads a character for 100 coins. Each test picks its online store: a
 * filled one through StartOnline, an empty one, one that never answers, or none at all. The store
 * and the profile are prepared before the scene loads. Answers come at their own time, so tests
 * wait for a visible result with WaitUntil or WaitForScene, and step past the screen's own limit
 * where no answer will come.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "core/Const.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Settings.h"
#include "road/ScreenFixture.h"
#include "roster/ChooseCharactor.h"
#include "roster/online/BattleOnlineEntryManager.h"
#include "roster/online/BattleOnlineSelectManager.h"
#include "roster/online/OnlineScenes.h"
#include "shell/CharaChooseInterface.h"
#include "shell/ShareAllScenes.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/RemoteRepository.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::roster {
namespace {

using core::Const;
using shell::ShareAllScenes;
using store::Repository;

// Takes every request and never answers: a store that hangs.
class SilentDatabase final : public store::RealtimeDatabase {
 public:
  // Tells a test how many reads were started; atomic, so that it may be raised from any thread.
  std::atomic<int> gets{0};
  std::string_view BackendName() const override { return "silent"; }
  // The callback is dropped, not called with an error, so only the caller's own time limit can end
  // the wait.
  void Get(const store::DatabasePath&, store::ValueCallback) override { ++gets; }
  void Set(const store::DatabasePath&, std::string, store::DoneCallback) override {}
  void Remove(const store::DatabasePath&, store::DoneCallback) override {}
  void SetMany(std::vector<std::pair<store::DatabasePath, std::string>>, store::DoneCallback) override {}
  void Query(const store::DatabasePath&, const store::DatabaseQuery&, store::ChildrenCallback) override {}
  void Count(const store::DatabasePath&, const store::DatabaseQuery&, store::CountCallback) override {}
  void RunTransaction(const store::DatabasePath&, store::TransactionUpdate, store::TransactionCallback) override {}
  void Increment(const store::DatabasePath&, int64_t, int64_t, std::vector<store::ConditionalWrite>,
                 store::CountCallback) override {}
};

class OnlineScreensTest : public road::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    RegisterOnlineScenes(scene_.engine().scenes());
    RegisterOtherScreens();
  }
  void TearDown() override {
    // Taken down from the outside in: first nobody can reach the repository any more, then it is
    // released, then the database it was built on. All of this comes before the base fixture's own
    // teardown.
    store::RemoteRepository::Install(nullptr);
    remote_.reset();
    database_.reset();
    ScreenTest::TearDown();
  }
  core::CharactorPtr Stored(int kind) {
    // Copied because the id is changed next; writing to the shared sample would alter it for other
    // users. The new id also makes two calls with the same kind give two characters.
    auto c = std::make_shared<core::Charactor>(*Const::GetSampleChara(kind));
    c->id = platform::NewGuid();
    EXPECT_TRUE(Repository::MergeCharactor(c));
    return c;
  }
  // Entered means stored and also on the list of challengers; Stored alone leaves a character out
  // of the hub.
  core::CharactorPtr Entered(int kind) {
    auto c = Stored(kind);
    EXPECT_TRUE(Repository::AddChallanger(c->id));
    return c;
  }
  // An online store of our own making: empty, or one that never answers.
  void InstallRemote(std::shared_ptr<store::RealtimeDatabase> database) {
    // Kept in the fixture so that PutRate and Read can reach the database directly, past the
    // repository.
    database_ = std::move(database);
    remote_ = store::RemoteRepository::Create({database_, online_, nullptr, {}, {}});
    store::RemoteRepository::Install(remote_);
  }
  void InstallEmptyRemote() {
    // The settings are empty and the backend is named outright, so the choice does not depend on
    // the machine's configuration.
    auto opened = store::RemoteDatabaseFactory::Open(platform::Settings::Parse("{}", "test"), folder_, "sqlite");
    ASSERT_TRUE(opened) << opened.message();
    InstallRemote(std::move(*opened));
  }
  // Writes only the rate. This makes a state that entering through the screen would not leave
  // behind: a rate without its character.
  void PutRate(const std::string& id, int32_t rate) {
    platform::JsonWriter w;
    store::Rate(id, rate, 5).WriteJson(w);
    std::atomic<bool> done{false};
    database_->Set(*store::DatabasePath::Of({store::RemoteTreeLayout::kRates, id}), w.Take(),
                   [&done](Status) { done = true; });
    // Waiting makes the rate readable for the test, and keeps done alive until the callback has
    // written to it.
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  }
  // A failed read and an absent value both give nullopt, so a test cannot tell them apart here.
  std::optional<std::string> Read(std::string_view collection, const std::string& id) {
    std::optional<std::string> value;
    std::atomic<bool> done{false};
    database_->Get(*store::DatabasePath::Of({collection, id}), [&](Result<std::optional<std::string>> got) {
      if (got) value = *got;
      // Set last: once done is seen as true, value is complete and may be read.
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    return value;
  }
  // The node has to exist in the loaded scene; this looks only at whether it is visible.
  bool Shown(std::string_view name) { return scene_.Find(name)->activeInHierarchy(); }
  bool Interactable(std::string_view name) { return scene_.Get<engine::ui::Button>(name)->interactable; }
  BattleOnlineSelectManager& Hub() { return *scene_.engine().FindComponent<BattleOnlineSelectManager>(); }

  std::shared_ptr<store::RealtimeDatabase> database_;
  std::shared_ptr<store::RemoteRepository> remote_;
};

TEST_F(OnlineScreensTest, AnEmptyHubShowsOnePageAndLeadsToTheEntry) {
  InstallEmptyRemote();
  ASSERT_TRUE(scene_.Load("BattleOnlineSelect"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_FALSE(Shown("loadError"));
  EXPECT_TRUE(Shown("emptyText"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("pager/Text")->DisplayText(), "1/1");
  ASSERT_TRUE(Press("entryButton"));
  EXPECT_TRUE(WaitForScene("BattleOnlineEntry"));
}

// The 1500 has to appear in two places: as the item's text and as the rate handed to the battle.
TEST_F(OnlineScreensTest, ACharacterWithoutOnlineRateIsShownAndSearchedAt1500) {
  StartOnline();
  auto yours = Entered(3);
  Stored(4);  // not entered: not listed
  ASSERT_TRUE(scene_.Load("BattleOnlineSelect"));
  ASSERT_EQ(Hub().Entered().size(), 1u);
  // Two waits are needed: the item is created first, and its rate is filled in later, when the
  // query has been answered. Reading the text in between would see an unfinished label.
  ASSERT_TRUE(WaitUntil([&] { return scene_.Find("Entered0") != nullptr; }));
  auto* item = scene_.Find("Entered0")->GetComponent<ChooseCharactor>();
  ASSERT_TRUE(WaitUntil([&] { return item->isSetedText(); }));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("Entered0/Rate")->DisplayText(), "1500");

  ASSERT_TRUE(Press("Entered0/Select"));
  EXPECT_TRUE(Shown("Loading"));
  ASSERT_TRUE(WaitForScene("BattleStandBy", 10));
  EXPECT_EQ(Profile().StandbyBattleType, Const::BattleType::VsOnline);
  // Both lists use the same order, with the player's character at 0 and the opponent at 1.
  ASSERT_EQ(Profile().StandbyCharactors->size(), 2u);
  EXPECT_EQ((*Profile().StandbyCharactors)[0]->id, yours->id);
  EXPECT_NE((*Profile().StandbyCharactors)[1]->id, yours->id) << "never the player's own character";
  EXPECT_EQ((*Profile().StandbyCharactorRates)[0], 1500);
}

// A failure has to undo everything the press began: the loading sign goes, the error shows, and
// the search is marked as over, since a search still marked as running would turn the next
// selection away.
TEST_F(OnlineScreensTest, AFailedRateQueryEndsAtTheErrorText) {
  auto yours = Entered(1);
  ASSERT_TRUE(scene_.Load("BattleOnlineSelect"));  // no online store installed: every query fails
  ASSERT_TRUE(WaitUntil([&] { return scene_.Find("Entered0") != nullptr; }));
  ASSERT_TRUE(Press("Entered0/Select"));
  ASSERT_TRUE(WaitUntil([&] { return Shown("loadError"); }));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("loadErrorText")->DisplayText(), "You are offline. Please try again later.")
      << "a store that cannot be asked is not \"no opponent\"";
  EXPECT_FALSE(Hub().IsSearching()) << "the player may select again";
  EXPECT_EQ(Active(), "BattleOnlineSelect");
}

TEST_F(OnlineScreensTest, ARateWhoseCharacterWasWithdrawnCountsAsNotFound) {
  InstallEmptyRemote();
  auto yours = Entered(2);
  PutRate(yours->id, 1500);
  // The only other rate near 1500, so a search can find this one but then gets no character for
  // it.
  PutRate(platform::NewGuid(), 1510);  // its character was withdrawn after reports
  ASSERT_TRUE(scene_.Load("BattleOnlineSelect"));
  ASSERT_TRUE(WaitUntil([&] { return scene_.Find("Entered0") != nullptr; }));
  // The direction of the search may differ between tries, so several tries make it likely that
  // both are covered. Each further press also shows that the last failure left the hub usable.
  for (int attempt = 0; attempt < 4; ++attempt) {  // either direction of the near-rate search
    ASSERT_TRUE(Press("Entered0/Select"));
    ASSERT_TRUE(WaitUntil([&] { return Shown("loadError"); })) << attempt;
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(scene_.Get<engine::ui::Text>("loadErrorText")->DisplayText(), "No opponent found. Please try again.");
  }
}

TEST_F(OnlineScreensTest, AHangingSearchTimesOutIgnoresNewSelectionsAndLeavesBackUsable) {
  auto silent = std::make_shared<SilentDatabase>();
  InstallRemote(silent);
  Entered(5);
  ASSERT_TRUE(scene_.Load("BattleOnlineSelect"));
  ASSERT_TRUE(WaitUntil([&] { return scene_.Find("Entered0") != nullptr; }));
  // The item reads its own rate as well, so the reads made so far are taken as the base; two
  // presses may add only one.
  const int itemQueries = silent->gets.load();
  ASSERT_TRUE(Press("Entered0/Select"));
  ASSERT_TRUE(Press("Entered0/Select"));
  EXPECT_EQ(silent->gets.load(), itemQueries + 1) << "one search at a time";
  EXPECT_TRUE(Shown("Loading"));
  // The store never answers, so the error can come only from the hub's own limit, passed here by
  // half a second.
  Seconds(BattleOnlineSelectManager::kSearchTimeoutSeconds + 0.5);
  EXPECT_TRUE(Shown("loadError"));
  EXPECT_FALSE(Shown("Loading"));

  // The first search was never answered, yet after its time limit a new one has to start.
  ASSERT_TRUE(Press("Entered0/Select"));
  EXPECT_TRUE(Shown("Loading"));
  ASSERT_TRUE(Press("backButton")) << "back works while a search runs";
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(OnlineScreensTest, EntryWithExactly100CoinsUploadsChargesOnceAndLeavesZero) {
  InstallEmptyRemote();
  auto c = Stored(6);
  Profile().coinCount = 100;
  // Stands in for choosing from the list: the entry screen takes its character from this static
  // field when it loads.
  ShareAllScenes::BattleOnline::selectedCharactor = c;
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  EXPECT_TRUE(Interactable("entryButton"));
  ASSERT_TRUE(Press("entryButton"));
  EXPECT_FALSE(Interactable("entryButton")) << "disabled on press";
  (void)scene_.Press("entryButton");
  ASSERT_TRUE(WaitForScene("BattleOnlineSelect", 10));
  // Exactly one charge, 100 - 100 = 0, in spite of the second press during the upload.
  EXPECT_EQ(Profile().coinCount, 0);
  EXPECT_EQ(*Repository::GetChallangerIds(), std::vector<std::string>{c->id});
  // Cleared after the entry, as the character is now entered and could not be entered again.
  EXPECT_FALSE(ShareAllScenes::BattleOnline::selectedCharactor);
  auto rate = Read(store::RemoteTreeLayout::kRates, c->id);
  ASSERT_TRUE(rate);
  EXPECT_NE(rate->find("1500"), std::string::npos);
  EXPECT_TRUE(Read(store::RemoteTreeLayout::kCharactors, c->id));
  // Reads the profile again from what was stored; without a save the 100 coins would be back.
  Restart();
  EXPECT_EQ(Profile().coinCount, 0) << "saved";
}

TEST_F(OnlineScreensTest, ReturnEntersOnlyWhenAllowedAndEscapeWalksBackToTheTitle) {
  InstallEmptyRemote();
  auto c = Stored(6);
  Profile().coinCount = 99;
  ShareAllScenes::BattleOnline::selectedCharactor = c;
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  scene_.PressKey(engine::Key::Return);  // too few coins: the button is greyed
  // Time enough for a wrongly started entry to show up in the coins or the list of challengers.
  Frames(30);
  EXPECT_EQ(Profile().coinCount, 99);
  EXPECT_TRUE(Repository::GetChallangerIds()->empty());
  Profile().coinCount = 100;
  // The button has to notice the hundredth coin in this frame before Return may act on it.
  Frames(1);
  scene_.PressKey(engine::Key::Return);
  ASSERT_TRUE(WaitForScene("BattleOnlineSelect", 10));
  EXPECT_EQ(Profile().coinCount, 0);
  EXPECT_EQ(*Repository::GetChallangerIds(), std::vector<std::string>{c->id});

  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  scene_.PressKey(engine::Key::Escape);
  ASSERT_TRUE(WaitForScene("BattleOnlineSelect"));
  scene_.PressKey(engine::Key::Escape);
  EXPECT_TRUE(WaitForScene("Title"));
}

TEST_F(OnlineScreensTest, AFailedUploadKeepsTheCoinsAndDoesNotEnter) {
  auto c = Stored(7);  // no online store: both writes fail
  Profile().coinCount = 150;
  ShareAllScenes::BattleOnline::selectedCharactor = c;
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  ASSERT_TRUE(Press("entryButton"));
  // Success would be seen by the change of scene; a failure stays here, so the end of the attempt
  // is read from IsEntering.
  ASSERT_TRUE(WaitUntil([&] { return !scene_.engine().FindComponent<BattleOnlineEntryManager>()->IsEntering(); }));
  // Coins are taken only after the upload has succeeded, so a failed one has nothing to give back.
  EXPECT_EQ(Profile().coinCount, 150);
  EXPECT_TRUE(Repository::GetChallangerIds()->empty());
  EXPECT_TRUE(Shown("statusText"));
  EXPECT_TRUE(Interactable("entryButton")) << "the player may try again";
  EXPECT_EQ(Active(), "BattleOnlineEntry");
}

TEST_F(OnlineScreensTest, AHangingUploadTimesOutWithTheCoinsKept) {
  InstallRemote(std::make_shared<SilentDatabase>());
  Profile().coinCount = 100;
  ShareAllScenes::BattleOnline::selectedCharactor = Stored(8);
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  ASSERT_TRUE(Press("entryButton"));
  // Only the time limit can end this upload. Until then the coins must not be touched, or a player
  // would pay for an entry that never happened.
  Seconds(BattleOnlineEntryManager::kEntryTimeoutSeconds + 0.5);
  EXPECT_FALSE(scene_.engine().FindComponent<BattleOnlineEntryManager>()->IsEntering());
  EXPECT_EQ(Profile().coinCount, 100);
  EXPECT_TRUE(Repository::GetChallangerIds()->empty());
}

TEST_F(OnlineScreensTest, TheEntryButtonNeedsACharacterAnd100CoinsCheckedOnEveryChangeAndSaysHowToEarnThem) {
  InstallEmptyRemote();
  Profile().coinCount = 99;
  ShareAllScenes::BattleOnline::selectedCharactor = Stored(1);
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  EXPECT_FALSE(Interactable("entryButton"));
  EXPECT_EQ(scene_.Get<engine::ui::Text>("coinCountText")->DisplayText(), "99");
  EXPECT_TRUE(Shown("EarnCoinsHint")) << "a greyed button alone does not say how to get the coins";
  // Changed behind the screen's back: the button and the hint have to follow the profile by
  // themselves within one frame.
  Profile().coinCount = 100;
  Frames(1);
  EXPECT_TRUE(Interactable("entryButton"));
  EXPECT_FALSE(Shown("EarnCoinsHint"));
  // There are still 100 coins, so the button is now disabled for want of a character alone.
  ASSERT_TRUE(Press("charaSelectBox/Clear"));
  EXPECT_FALSE(Interactable("entryButton"));
}

TEST_F(OnlineScreensTest, AStalePreselectionIsDropped) {
  auto gone = std::make_shared<core::Charactor>(*Const::GetSampleChara(2));
  gone->id = platform::NewGuid();  // never stored, or deleted since
  // Far more than the price, so that only the dropped character can explain the disabled button.
  Profile().coinCount = 500;
  // Covers both ways a selection can be out of date: a character missing from the store, and one
  // that is already entered.
  for (auto stale : {gone, Entered(3)}) {
    ShareAllScenes::BattleOnline::selectedCharactor = stale;
    ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
    EXPECT_FALSE(ShareAllScenes::BattleOnline::selectedCharactor);
    EXPECT_FALSE(Interactable("entryButton"));
  }
}

TEST_F(OnlineScreensTest, TheChooseListLeavesOutEnteredCharactersAndKeepsStoredPositions) {
  auto first = Stored(1);
  auto entered = Entered(2);
  auto third = Stored(3);
  // Only the third gets a rate; the first has none and is listed with 1500.
  ASSERT_TRUE(Repository::MergeRate(store::Rate(third->id, 1700, scene_.clock)));
  ASSERT_TRUE(scene_.Load("BattleOnlineEntry"));
  ASSERT_TRUE(Press("charaSelectBox/Choose"));
  ASSERT_TRUE(WaitForScene("CharaChoose"));
  const auto& entries = shell::CharaChooseInterface::instance->charactors;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].charactor->id, first->id);
  EXPECT_EQ(entries[0].rank, 1);
  EXPECT_EQ(entries[0].rate, 1500);
  EXPECT_EQ(entries[1].charactor->id, third->id);
  // Rank 3, although it is second in this list: the entered character is left out but keeps its
  // position in the count.
  EXPECT_EQ(entries[1].rank, 3);
  EXPECT_EQ(entries[1].rate, 1700);
  // Calls the list's select action directly; the action itself has to store the choice and lead
  // back to the entry screen.
  shell::CharaChooseInterface::instance->onSelect(third);
  ASSERT_TRUE(WaitForScene("BattleOnlineEntry"));
  EXPECT_EQ(ShareAllScenes::BattleOnline::selectedCharactor, third);
}

}  // namespace
}  // namespace doodle::roster
