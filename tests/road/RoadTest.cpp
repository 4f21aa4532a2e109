/*
 * Plays three journeys through the whole headless game by pressing its buttons: a local duel with
 * a freshly drawn fighter, an online duel after a paid entry, and a battle royale ending in a
 * ranked list. Each test stores its characters before StartGame, then alternates presses with
 * waits for the next scene. Outcomes are checked on screen, in the profile as reread from storage,
 * and in the local and online ratings. Reads of the online store go through helpers that keep
 * stepping the game until the answer arrives, so a read also moves the game's clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/BattleRules.h"
#include "battle/standby/Loser.h"
#include "engine/ui/Image.h"
#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintSceneManager.h"
#include "platform/Json.h"
#include "road/RoadFixture.h"
#include "shell/CharactorSelectBox.h"
#include "store/Rate.h"
#include "store/RemoteRepository.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::road {
namespace {

using core::Const;
using store::Repository;
namespace scene = shell::scene;

// A null entry becomes an empty id instead of being dropped, so two lists compare position by
// position.
std::vector<std::string> Ids(const std::vector<core::CharactorPtr>& charactors) {
  std::vector<std::string> ids;
  for (const auto& c : charactors) ids.push_back(c ? c->id : "");
  return ids;
}

// Adds the standby wait and typed reads of the online store to the fixture. The store must be
// running before a read, since Database() goes through the installed repository.
class RoadsTest : public RoadTest {
 protected:
  // The standby's countdown from the screen, waiting out the interstitial over it.
  int Countdown() { return std::atoi(TextOf("countdownText").c_str()); }
  // The limit of 35 seconds leaves room over the 30 second countdown. Passing false skips the
  // real-time pauses, because this wait hangs on the game clock and not on the store's threads.
  void WaitOutTheStandby() {
    CloseAdvertisement();
    ASSERT_TRUE(StepUntil([&] { return Shown("BattleStartButton"); }, 35, false)) << "countdown at " << Countdown();
    ASSERT_TRUE(Press("BattleStartButton"));
  }

  store::RealtimeDatabase& Database() { return store::RemoteRepository::Installed()->Database(); }
  // Turns the asynchronous Get into a blocking read. An empty result means either that the read
  // failed or that nothing is stored there; callers can't tell the two apart.
  std::optional<std::string> ReadRemote(std::string_view collection, const std::string& id) {
    std::optional<std::string> value;
    std::atomic<bool> done{false};
    Database().Get(*store::DatabasePath::Of({collection, id}), [&](Result<std::optional<std::string>> got) {
      // The value is written before the atomic flag is set, so once the loop sees done the value
      // is complete, whichever thread ran the callback.
      if (got) value = *got;
      done = true;
    });
    EXPECT_TRUE(StepUntil([&] { return done.load(); }));
    return value;
  }
  // Gives nothing when the record is absent, does not parse within the size limit, or is not a
  // rating, so a caller may poll it until a write lands.
  std::optional<store::Rate> RemoteRate(const std::string& id) {
    auto text = ReadRemote(store::RemoteTreeLayout::kRates, id);
    if (!text) return std::nullopt;
    auto doc = platform::JsonDocument::Parse(*text, store::RemoteTreeLayout::kMaxRecordBytes);
    if (!doc) return std::nullopt;
    auto rate = store::Rate::FromJson(doc->Root());
    return rate ? std::optional<store::Rate>(*rate) : std::nullopt;
  }
  // Unreadable records are skipped, so the size of the result counts the usable ratings and not
  // the stored children.
  std::vector<store::Rate> AllRemoteRates() {
    std::vector<store::Rate> rates;
    std::atomic<bool> done{false};
    Database().Query(*store::DatabasePath::Of({store::RemoteTreeLayout::kRates}),
                     store::DatabaseQuery::OrderByChild(std::string(store::RemoteTreeLayout::kRateChild)),
                     [&](Result<std::vector<store::DatabaseChild>> found) {
                       // A failed query loops over an empty list and still reaches done, so the
                       // wait ends and the caller gets no ratings.
                       for (const auto& child : found ? *found : std::vector<store::DatabaseChild>{}) {
                         auto doc = platform::JsonDocument::Parse(child.json, store::RemoteTreeLayout::kMaxRecordBytes);
                         if (!doc) continue;
                         if (auto rate = store::Rate::FromJson(doc->Root())) rates.push_back(*rate);
                       }
                       done = true;
                     });
    EXPECT_TRUE(StepUntil([&] { return done.load(); }));
    return rates;
  }
};

// Title → local setup → draw the left fighter → the right one from the roster → standby (which
// survives quitting) → the duel to its end → 20 coins → title.
TEST_F(RoadsTest, LocalDuelFromTheTitleThroughDrawingStandbyAndBattle) {
  // Two stored characters, so that the roster offers a choice and the drawing can be shown to be
  // neither of them.
  auto strong = StoredCharactor(3, 1620);
  auto other = StoredCharactor(4, 1480);
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  const int32_t coinsBefore = Profile().coinCount;

  ASSERT_TRUE(Press("toBattleLocalButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  EXPECT_FALSE(InSlot("leftBox"));

  // Draw the left fighter: two strokes, finish, OK on the name panel.
  ASSERT_TRUE(Press("leftBox/Draw"));
  ASSERT_TRUE(WaitForScene(scene::Paint));
  DrawStroke({{8, 8}, {20, 8}, {40, 8}, {40, 30}});
  DrawStroke({{10, 40}, {25, 20}, {30, 45}});
  ASSERT_TRUE(Press("FinishButton"));
  ASSERT_TRUE(Shown("NamePanel"));
  ASSERT_TRUE(Press("NameFinishButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  const core::CharactorPtr drawn = InSlot("leftBox");
  ASSERT_TRUE(drawn) << "the new character is in the left slot";
  EXPECT_NE(drawn->id, strong->id);
  EXPECT_NE(drawn->id, other->id);
  auto storedDrawn = Repository::GetCharactor(drawn->id);
  // Two checks in one: the lookup succeeded, and it found a character.
  ASSERT_TRUE(storedDrawn && *storedDrawn) << "the drawing was stored";
  EXPECT_EQ((*storedDrawn)->name, drawn->name);
  // With the right slot still empty the duel can't be started.
  EXPECT_FALSE(Shown("playButton"));

  // The right fighter from the roster.
  ASSERT_TRUE(Press("rightBox/Choose"));
  SelectOnRoster(strong);
  ASSERT_TRUE(WaitForScene(scene::BattleLocalSelect));
  // Compares the pointers, so the left slot must hold the very same object after the trip to the
  // roster; the right side is compared by id.
  EXPECT_EQ(InSlot("leftBox"), drawn) << "the drawn side is kept";
  ASSERT_TRUE(InSlot("rightBox"));
  EXPECT_EQ(InSlot("rightBox")->id, strong->id);

  ASSERT_TRUE(Press("playButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy));
  // SavedProfile drops the profile in memory and reads it again, which shows the standby was
  // really saved. The Profile() calls below see that reread copy.
  EXPECT_EQ(SavedProfile().StandbyBattleType, Const::BattleType::VsLocal);
  ASSERT_TRUE(Profile().StandbyCharactors);
  ASSERT_EQ(Profile().StandbyCharactors->size(), 2u);
  EXPECT_EQ((*Profile().StandbyCharactors)[0]->id, drawn->id);
  EXPECT_EQ((*Profile().StandbyCharactors)[1]->id, strong->id);
  // No rating was stored here for the drawing, and it enters at 1500; 1620 is the one stored for
  // the roster fighter.
  EXPECT_EQ(*Profile().StandbyCharactorRates, (std::vector<int32_t>{1500, 1620}));
  EXPECT_EQ(Countdown(), 30);
  CloseAdvertisement();
  Seconds(8);
  const int beforeQuitting = Countdown();
  // Eight seconds from 30 leave about 22; one more is allowed for rounding. Frames spent closing
  // an advertisement can only lower the number.
  EXPECT_LE(beforeQuitting, 23);

  // Quit mid-standby; five seconds later a new game on the same folder goes back to it.
  RestartGame(5);
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy)) << "the title hands over to the standby, at " << Active();
  // For example, 22 before quitting should show about 17. The tolerance of one covers the fraction
  // lost in whole seconds and the frames spent reaching the scene.
  EXPECT_NEAR(Countdown(), beforeQuitting - 5, 1) << "the countdown resumes with the time away counted";
  ASSERT_EQ(Profile().StandbyCharactors->size(), 2u);
  EXPECT_EQ((*Profile().StandbyCharactors)[0]->id, drawn->id);
  WaitOutTheStandby();

  FightToTheEnd();
  const battle::BattleRules& rules = *Battle()->Rules();
  ASSERT_TRUE(rules.GetDuelResult());
  // Copied, so the later checks don't depend on the battle scene's rules.
  const battle::RateChange rates = rules.GetDuelResult()->rates;
  EXPECT_EQ(rates.startRates, (std::array<int32_t, 2>{1500, 1620}));
  EXPECT_EQ(Battle()->Params().charactors[0]->id, drawn->id);

  const store::UserInfo saved = SavedProfile();
  EXPECT_EQ(saved.coinCount, coinsBefore + 20);
  EXPECT_FALSE(saved.StandbyCharactors.has_value()) << "the standby is over";
  EXPECT_EQ(*Repository::GetRate(drawn->id), rates.newRates[0]);
  EXPECT_EQ(*Repository::GetRate(strong->id), rates.newRates[1]);
  // Without this, the two rating checks above would also pass if the duel had left the drawing at
  // 1500.
  EXPECT_NE(rates.newRates[0], 1500);

  ASSERT_TRUE(PressWhenReady("ToTitleButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
  EXPECT_EQ(TextOf("shojicoinsuText"), std::to_string(coinsBefore + 20));
}

// Coins → enter a character for 100 → the hub → an opponent near its rating → standby → duel →
// both ratings in the online store.
TEST_F(RoadsTest, OnlineDuelFromEntryToBothRatingsInTheOnlineStore) {
  // The local 1550 differs on purpose from the online entry rating of 1500, so later checks can
  // tell which one was used.
  auto mine = StoredCharactor(5, 1550);
  // The entry takes 100 and leaves 30, and the duel's 20 then makes 50. Save is needed because
  // SavedProfile rereads the stored profile.
  Profile().coinCount = 130;
  ASSERT_TRUE(store::UserInfo::Save());
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));
  ASSERT_GT(AllRemoteRates().size(), 10u) << "the embedded pool is seeded";

  ASSERT_TRUE(Press("toBattleOnlineButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleOnlineSelect));
  EXPECT_TRUE(StepUntil([&] { return Shown("emptyText"); })) << "nothing entered yet";
  ASSERT_TRUE(Press("entryButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleOnlineEntry));
  ASSERT_TRUE(Press("charaSelectBox/Choose"));
  SelectOnRoster(mine);
  ASSERT_TRUE(WaitForScene(scene::BattleOnlineEntry));
  ASSERT_TRUE(InSlot("charaSelectBox"));
  ASSERT_EQ(InSlot("charaSelectBox")->id, mine->id);
  ASSERT_TRUE(PressWhenReady("entryButton", 2));
  ASSERT_TRUE(WaitForScene(scene::BattleOnlineSelect, 20)) << TextOf("statusText");

  const store::UserInfo saved = SavedProfile();
  EXPECT_EQ(saved.coinCount, 30);
  EXPECT_EQ(*Repository::GetChallangerIds(), std::vector<std::string>{mine->id});
  EXPECT_TRUE(ReadRemote(store::RemoteTreeLayout::kCharactors, mine->id)) << "the character is online";
  auto entered = RemoteRate(mine->id);
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->rate, 1500);

  // The hub lists it at its online rate; selecting it searches near that rate.
  ASSERT_TRUE(StepUntil([&] { return TextOf("Entered0/Rate") == "1500"; })) << TextOf("Entered0/Rate");
  ASSERT_TRUE(Press("Entered0/Select"));
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy, 20))
      << "search ended at " << Active() << (Shown("loadError") ? " with its error" : "");
  ASSERT_EQ(Profile().StandbyBattleType, Const::BattleType::VsOnline);
  ASSERT_EQ(Profile().StandbyCharactors->size(), 2u);
  const core::CharactorPtr opponent = (*Profile().StandbyCharactors)[1];
  const int32_t opponentRate = (*Profile().StandbyCharactorRates)[1];
  EXPECT_EQ((*Profile().StandbyCharactors)[0]->id, mine->id);
  EXPECT_EQ((*Profile().StandbyCharactorRates)[0], 1500) << "the online rate, not the local 1550";
  EXPECT_NE(opponent->id, mine->id);
  // The nearest other rating at or above 1500, or at or below it.
  std::optional<int32_t> above, below;
  for (const auto& r : AllRemoteRates()) {
    // Its own entry stands at exactly 1500 and would otherwise be the nearest on both sides.
    if (r.id == mine->id) continue;
    // With others at 1440, 1490 and 1530, above ends at 1530 and below at 1490. A rating of
    // exactly 1500 sets both.
    if (r.rate >= 1500 && (!above || r.rate < *above)) above = r.rate;
    if (r.rate <= 1500 && (!below || r.rate > *below)) below = r.rate;
  }
  // An empty side never equals a number, so a pool with ratings on one side only still works.
  EXPECT_TRUE(opponentRate == above || opponentRate == below)
      << opponentRate << " is not next to 1500 (" << above.value_or(-1) << " / " << below.value_or(-1) << ")";
  auto opponentOnline = RemoteRate(opponent->id);
  ASSERT_TRUE(opponentOnline);
  EXPECT_EQ(opponentOnline->rate, opponentRate);

  WaitOutTheStandby();
  FightToTheEnd();
  const battle::RateChange rates = Battle()->Rules()->GetDuelResult()->rates;
  EXPECT_EQ(rates.startRates, (std::array<int32_t, 2>{1500, opponentRate}));
  ASSERT_TRUE(rates.rated);
  // Both written to the online store (fire and forget: they land a little later).
  EXPECT_TRUE(StepUntil([&] {
    // Each read steps frames of its own, so this wait can run longer on the game clock than its
    // nominal ten seconds.
    auto a = RemoteRate(mine->id);
    auto b = RemoteRate(opponent->id);
    return a && b && a->rate == rates.newRates[0] && b->rate == rates.newRates[1];
  })) << "expected "
      << rates.newRates[0] << " and " << rates.newRates[1];
  EXPECT_EQ(*Repository::GetRate(mine->id), 1550) << "the local rating is not an online one";
  EXPECT_EQ(SavedProfile().coinCount, 30 + 20);

  ASSERT_TRUE(PressWhenReady("ToTitleButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
}

// Unlock with coins on the title → setup → five from the roster → standby → battle → the ranked
// result with one row per fighter after the winner.
TEST_F(RoadsTest, BattleRoyaleFromTheUnlockToTheRankedResult) {
  std::vector<core::CharactorPtr> fighters;
  std::vector<int32_t> rates;
  for (int kind : {1, 2, 3, 6, 7}) {
    // Gives 1460, 1470, 1480, 1510 and 1520, at the same index as the fighter they belong to.
    rates.push_back(1450 + kind * 10);
    fighters.push_back(StoredCharactor(kind, rates.back()));
  }
  Profile().coinCount = 60;
  ASSERT_TRUE(store::UserInfo::Save());
  StartGame();
  ASSERT_TRUE(WaitForScene(scene::Title));

  ASSERT_TRUE(Press("toBattleRoyalButton"));
  // The window is optional here: the press may lead straight on. Either way the coins must drop
  // from 60 to 10.
  if (Shown("BattleRoyalNeedsCoinWindow")) {
    ASSERT_TRUE(Press("BattleRoyalCoinButton"));
  }
  ASSERT_TRUE(WaitForScene(scene::BattleRoyalCharaSelect))
      << "at " << Active() << (Shown("BattleRoyalNeedsCoinWindow") ? ", the unlock still asks" : "");
  EXPECT_EQ(SavedProfile().coinCount, 10) << "the unlock costs 50";
  EXPECT_FALSE(Shown("PlayButton"));

  // Gaps are left on purpose, to show that empty slots are passed over and the order kept when the
  // standby list is built.
  const int slots[] = {0, 2, 3, 5, 7};
  for (size_t i = 0; i < fighters.size(); ++i) {
    const std::string slot = "Slot" + std::to_string(slots[i]);
    ASSERT_TRUE(Press(slot + "/Choose")) << slot;
    SelectOnRoster(fighters[i]);
    ASSERT_TRUE(WaitForScene(scene::BattleRoyalCharaSelect));
    ASSERT_TRUE(InSlot(slot)) << slot;
    EXPECT_EQ(InSlot(slot)->id, fighters[i]->id);
    // Hidden after the first and second fighter, shown from the third on.
    EXPECT_EQ(Shown("PlayButton"), i >= 2) << "three to eight";
  }
  ASSERT_TRUE(Press("PlayButton"));
  ASSERT_TRUE(WaitForScene(scene::BattleStandBy));
  EXPECT_EQ(Profile().StandbyBattleType, Const::BattleType::BattleRoyal);
  EXPECT_EQ(Ids(*Profile().StandbyCharactors), Ids(fighters)) << "in slot order";
  WaitOutTheStandby();

  FightToTheEnd();
  ASSERT_TRUE(Battle()->Rules()->GetRoyaleResult());
  // Copied while the battle scene is active, because it is read after the result scene has taken
  // over.
  const std::vector<core::CharactorPtr> ranking = Battle()->Rules()->GetRoyaleResult()->charactersInRankOrder;
  ASSERT_EQ(ranking.size(), fighters.size());
  ASSERT_TRUE(WaitForScene(scene::BattleResult, 30)) << "at " << Active();
  EXPECT_EQ(TextOf("WinnerNameText"), ranking[0]->name);
  engine::Node* losers = game().Find("Losers");
  ASSERT_TRUE(losers);
  ASSERT_EQ(losers->ChildCount(), fighters.size() - 1);
  // Rows start at the runner-up: row 0 shows rank 2 and ranking[1], and with five fighters row 3
  // shows rank 5.
  for (size_t i = 0; i + 1 < fighters.size(); ++i) {
    auto* row = losers->Child(i).GetComponent<battle::Loser>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->RankText.Get()->GetComponent<engine::ui::Text>()->DisplayText(), std::to_string(i + 2));
    EXPECT_EQ(row->NameText.Get()->GetComponent<engine::ui::Text>()->DisplayText(), ranking[i + 1]->name);
  }
  // Goes by the order of entry and not by the ranking, since rates was filled alongside fighters.
  for (size_t i = 0; i < fighters.size(); ++i)
    EXPECT_EQ(*Repository::GetRate(fighters[i]->id), rates[i]) << "a battle royale changes no rating";

  ASSERT_TRUE(PressWhenReady("backButton"));
  ASSERT_TRUE(WaitForScene(scene::Title));
}

}  // namespace
}  // namespace doodle::road
