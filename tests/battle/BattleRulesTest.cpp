/*
 * Plays seeded fights against a recording presenter and headless services, then checks the rules
 * of the battle from the recorded events and the final state. Play is the common path: it wires
 * generator, presenter, services and rules together, runs the fight to its end and returns what is
 * left of it as a Fight. Some tests also pass a check that runs at each event and reads the
 * fighters through the definition. That works because the definition holds shared pointers to the
 * records that the rules change.
 */
#include "battle/rules/BattleRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "battle/BattleFixtures.h"
#include "battle/rules/HeadlessServices.h"

namespace doodle::battle {
namespace {

using core::CharactorPtr;
using testing::Fighter;
using testing::RecordingPresenter;
using testing::Stats;
using BattleType = core::Const::BattleType;
using Mode = RecordingPresenter::Mode;

// A fixed time for the services, so that stored rates and finishTicks can be compared exactly.
constexpr int64_t kNow = 638'500'000'000'000'000;

// What a fight leaves behind, copied out because the rules and the presenter end with Play. The
// services live in here, so their rates, coins and saves can be read afterwards.
struct Fight {
  std::vector<std::string> events;
  int maxAnimationDepth = 0;
  int frames = 0;
  bool finished = false;
  int32_t consumed = 0;
  int32_t remain = 0;
  std::optional<DuelResult> duel;
  std::optional<RoyaleResult> royale;
  std::vector<int32_t> hitPoints;
  std::vector<int32_t> speedPoints;
  uint32_t nextDraw = 0;
  HeadlessServices services{kNow};
};

// Plays a whole fight with its own generator; `check` runs at every presenter event.
Fight Play(const BattleDef& def, int32_t seed, Mode mode = Mode::AtOnce, std::function<void()> check = {}) {
  engine::Random random(seed);
  RecordingPresenter presenter(mode);
  // Set before Prepare, so the check also sees the events that come before the first round.
  presenter.onEvent = std::move(check);
  Fight fight;
  BattleRules rules(def, presenter, fight.services, random);
  // Has to come before the first Frame, which reports impacts through this pointer.
  presenter.Attach(rules);
  rules.Prepare();
  // At once, the whole fight runs inside this call and the loop below finds nothing to do.
  // Deferred, the call returns with an animation waiting and the loop carries the fight on.
  rules.Round();
  while (presenter.Frame()) {
    ++fight.frames;
    // A second report of the same impact changes nothing.
    rules.AttackHit();
  }
  fight.events = presenter.events;
  fight.maxAnimationDepth = presenter.maxAnimationDepth;
  fight.finished = rules.IsFinished();
  fight.consumed = rules.ConsumedRoundCount();
  fight.remain = rules.RemainRoundCount();
  // Stays empty for a royale, as the royale result does for a duel, so tests check that it is
  // there before they read it.
  fight.duel = rules.GetDuelResult();
  fight.royale = rules.GetRoyaleResult();
  for (const CharactorPtr& c : rules.Charactors()) {
    fight.hitPoints.push_back(c->hitPoint);
    fight.speedPoints.push_back(c->speedPoint);
  }
  // One more draw after the end. Two fights with the same seed agree here when they have used up
  // the generator equally far, which the events alone would not show.
  fight.nextDraw = random.NextU32();
  return fight;
}

// Two unlike fighters, both slower than 100, so neither is ready before speed has been
// accumulated. Each call makes new records.
BattleDef StandardDuel(BattleType type = BattleType::VsLocal) {
  return testing::Duel(Fighter("Aka", {.hitPoint = 620, .attack = 70, .speed = 45, .hissatsuRate = 12}),
                       Fighter("Ao", {.hitPoint = 540, .attack = 55, .defence = 30, .speed = 60, .dodgeRate = 30}),
                       type);
}

// Strength grows with the index while defence cycles through 30, 40 and 50. With the largest n
// used here, 8, the last fighter has 580 hit points, attack 99 and speed 93, which is still below
// 100.
BattleDef StandardRoyale(int n) {
  std::vector<CharactorPtr> fighters;
  for (int i = 0; i < n; ++i)
    fighters.push_back(Fighter("R" + std::to_string(i), {.hitPoint = 300 + 40 * i,
                                                         .attack = 50 + 7 * i,
                                                         .defence = 30 + (i % 3) * 10,
                                                         .speed = 30 + 9 * i,
                                                         .hissatsuRate = 5 + i,
                                                         .hitRate = 70 + i,
                                                         .dodgeRate = 10 + 2 * i}));
  return testing::Royale(std::move(fighters));
}

// Tells whether an animation must be followed by damage. The two rush animations with a dodge
// belong to the set, because a missed rush hurts too. Names are compared whole, so a new animation
// that deals damage has to be added here.
bool DealsDamage(const std::string& event) {
  static const std::set<std::string> hits = {"anim AHissatsu", "anim AAttack", "anim ARengeki", "anim ARengekiBDodge",
                                             "anim BHissatsu", "anim BAttack", "anim BRengeki", "anim BRengekiADodge"};
  return hits.contains(event);
}

// A changed hash means a changed rule or draw order: say why in the commit.
TEST(BattleRules, SeededFightsArePinnedByTheirEventLogs) {
  // The royale has the full 8 fighters. Event lines hold names, hit points and texts, so a change
  // in any of those alters the hash as well.
  const Fight duel = Play(StandardDuel(), 7);
  const Fight royale = Play(StandardRoyale(8), 11);
  ASSERT_TRUE(duel.finished);
  ASSERT_TRUE(royale.finished);
  EXPECT_EQ(testing::Fnv1a(duel.events), 766539149003050172u) << duel.events.size() << " events";
  EXPECT_EQ(testing::Fnv1a(royale.events), 10019660817865044607u) << royale.events.size() << " events";
  // A second run with new records and the same seed must give the same lines; without that a
  // stored hash would mean nothing.
  EXPECT_EQ(Play(StandardDuel(), 7).events, duel.events);
}

// Compares a fight that continues inside the presenter call with one that continues a frame later.
// If the two differed, results found without a screen would not hold for the scene.
TEST(BattleRules, AFightOnAPresenterThatContinuesLaterIsTheSameFight) {
  for (int32_t seed = 0; seed < 60; ++seed) {
    for (const BattleDef& def :
         {StandardDuel(), StandardDuel(BattleType::VsOnline), StandardRoyale(3), StandardRoyale(8)}) {
      // Both runs get the same definition and so the same records. The second can match only if a
      // fight starts from full values and not from what the first one left.
      const Fight headless = Play(def, seed, Mode::AtOnce);
      const Fight onScreen = Play(def, seed, Mode::Deferred);
      ASSERT_TRUE(onScreen.finished);
      EXPECT_GT(onScreen.frames, 0);
      EXPECT_EQ(headless.events, onScreen.events) << "seed " << seed;
      EXPECT_EQ(headless.consumed, onScreen.consumed);
      EXPECT_EQ(headless.hitPoints, onScreen.hitPoints);
      EXPECT_EQ(headless.nextDraw, onScreen.nextDraw) << "the same draws were made";
      // The two royales in the list have no duel result to compare.
      if (headless.duel) {
        EXPECT_EQ(headless.duel->winner, onScreen.duel->winner);
      }
    }
  }
}

// Follows strikes and damage through the events as a debt of 0 or 1. With "anim AAttack" the debt
// becomes 1, and the "select" line that reports the victim's hit points clears it. A new animation
// while the debt is 1 means an impact got lost; a "select" at 0 means damage without a strike, or
// the same strike counted twice.
TEST(BattleRules, EveryDamageComesFromOneShownStrike) {
  for (int32_t seed = 0; seed < 40; ++seed) {
    for (const BattleDef& def : {StandardDuel(), StandardRoyale(8)}) {
      for (Mode mode : {Mode::AtOnce, Mode::Deferred}) {
        const Fight fight = Play(def, seed, mode);
        int owed = 0;
        for (const std::string& e : fight.events) {
          if (e.starts_with("anim ")) {
            EXPECT_EQ(owed, 0) << "an impact was lost, seed " << seed;
            // Animations that deal no damage leave the debt at 0, so a "select" after them is an
            // error.
            owed = DealsDamage(e) ? 1 : 0;
          } else if (e.starts_with("select ")) {
            EXPECT_EQ(owed, 1) << "damage without a shown strike, seed " << seed;
            owed = 0;
          }
        }
      }
    }
  }
}

// The cost is paid before the strike, so a skipped strike's next round sees it paid, and the
// rounds run from a loop: presenter calls never nest, and speed never goes below zero in a duel.
TEST(BattleRules, SkippedStrikesRunFromALoopWithTheirCostPaid) {
  for (int32_t seed = 0; seed < 300; ++seed) {
    // Both speeds are below 100, so turns depend on accumulated speed, and 5000 hit points keep
    // the fight going for many rounds.
    BattleDef def = testing::Duel(Fighter("Slow", {.hitPoint = 5000, .speed = 37}),
                                  Fighter("Quick", {.hitPoint = 5000, .speed = 99}));
    const CharactorPtr a = def.charactors[0];
    const CharactorPtr b = def.charactors[1];
    // Starts at the largest value, so the first look at the fighters replaces it. The check takes
    // the minimum at each event and not just at the end, since a dip could be gone by then.
    int32_t lowest = INT32_MAX;
    const Fight fight = Play(def, seed, Mode::AtOnce, [&] {
      lowest = std::min({lowest, a->speedPoint, b->speedPoint});
    });
    ASSERT_TRUE(fight.finished);
    // A depth of 2 would mean that a continuation had started the next animation from inside the
    // last one, and the stack would grow with the length of the fight.
    EXPECT_EQ(fight.maxAnimationDepth, 1);
    EXPECT_GE(lowest, 0) << "seed " << seed;
  }
}

// Feeds records at and beyond the edges of int32 and of the percentages. The main check is that
// Play returns with a finished fight.
TEST(BattleRules, ExtremeRecordsNeverHang) {
  // Fields that a row does not name keep their ordinary defaults, so each row strains one part of
  // the rules.
  const std::vector<Stats> cases = {
      {.speed = 0},
      {.speed = -5},
      {.speed = INT32_MIN},
      {.speed = INT32_MAX},
      {.hitPoint = INT32_MAX, .attack = 0, .defence = INT32_MAX},
      {.attack = INT32_MAX, .hissatsuAttack = INT32_MAX, .defence = INT32_MIN},
      {.hissatsuRate = 1000, .hitRate = 1000, .dodgeRate = -1000},
      {.hissatsuRate = -1, .hitRate = 0, .dodgeRate = 100},
      {.hitPoint = 1, .speed = 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (int32_t seed = 0; seed < 5; ++seed) {
      const Fight duel = Play(testing::Duel(Fighter("X", cases[i]), Fighter("Y", cases[i])), seed);
      EXPECT_TRUE(duel.finished) << "case " << i;
      EXPECT_EQ(duel.maxAnimationDepth, 1);
      // An extreme fighter against an ordinary one takes other paths than two extreme ones, where
      // neither side may be able to act or to do harm.
      const Fight mixed = Play(testing::Duel(Fighter("X", cases[i]), Fighter("Y")), seed);
      EXPECT_TRUE(mixed.finished) << "case " << i;
      const Fight royale = Play(testing::Royale({Fighter("X", cases[i]), Fighter("Y", cases[i]), Fighter("Z")}), seed);
      EXPECT_TRUE(royale.finished) << "case " << i;
      // Not an exact 1 as for the duel: a royale that shows no animation at all would pass too.
      EXPECT_LE(royale.maxAnimationDepth, 1);
    }
  }
}

// At 100 speed or more a fighter is ready before any accumulation, acts alone and is reset to
// its full speed, so a slow opponent never gets to accumulate: only the fast one strikes.
TEST(BattleRules, AFighterAtFullSpeedActsAloneEveryRound) {
  for (int32_t seed = 0; seed < 20; ++seed) {
    // Speed 120 is above the limit of 100, speed 10 far below it.
    const BattleDef def = testing::Duel(Fighter("Noro", {.hitPoint = 3000, .speed = 10}),
                                        Fighter("Hayate", {.hitPoint = 3000, .speed = 120}));
    int strikes = 0;
    const Fight fight = Play(def, seed);
    for (const std::string& e : fight.events) {
      if (!e.starts_with("text ")) continue;
      // Holds for the end words as well: only Hayate strikes, so only Hayate can be the winner
      // they name.
      EXPECT_TRUE(e.starts_with("text Hayate")) << e << ", seed " << seed;
      ++strikes;
    }
    EXPECT_GT(strikes, 0);
    // Index 1 is Hayate. A value other than 120 would mean that speed had been added to or taken
    // from the full value.
    EXPECT_EQ(fight.speedPoints[1], 120) << "reset to its full speed";
  }
}

// Strikes that never land: a missed rush still hurts, but never knocks out on its own.
TEST(BattleRules, AMissedRushHurtsButNeverKnocksOut) {
  // Special moves and normal hits are ruled out by the rates of -1 and 0, so damage can come from
  // missed rushes alone. With 5 hit points even small losses would soon knock a fighter out if
  // nothing stopped them at 1.
  const Stats harmless{.hitPoint = 5, .attack = 0, .hissatsuRate = -1, .hitRate = 0};
  int hurt = 0;
  for (int32_t seed = 0; seed < 30; ++seed) {
    const Fight fight = Play(testing::Duel(Fighter("Kaze", harmless), Fighter("Kumo", harmless)), seed);
    ASSERT_TRUE(fight.duel);
    // Nobody falls, so the fight has to run out of rounds.
    EXPECT_EQ(fight.duel->word, BattleTexts::VictoryWord::Judgment) << "seed " << seed;
    for (int32_t hp : fight.hitPoints) {
      EXPECT_GE(hp, 1) << "seed " << seed;
      // Adds 1 for each fighter below its starting 5 hit points.
      hurt += hp < 5;
    }
  }
  // Guards against an empty test: if missed rushes did nothing, the limit of 1 above would hold
  // without being tried.
  EXPECT_GT(hurt, 0) << "missed rushes dealt no damage at all";
}

// However strong the defence, a landed strike deals at least 10 times its multiplier.
TEST(BattleRules, AStrikeIntoAWallStillDealsTheFloorDamage) {
  // No attack against a defence of 1000 leaves nothing but the floor, and the special rate of 1000
  // makes each strike a special move. The many hit points keep a knock-out from cutting the last
  // drop short.
  const Stats feeble{.hitPoint = 100'000, .attack = 0, .hissatsuAttack = 0, .defence = 1000, .hissatsuRate = 1000};
  for (int32_t seed = 0; seed < 10; ++seed) {
    BattleDef def = testing::Duel(Fighter("Ari", feeble), Fighter("Kame", feeble));
    // Hit points as last seen, matching the 100'000 in the record above. The check below compares
    // against them at each event, so a drop it sees belongs to one strike.
    std::vector<int32_t> last{100'000, 100'000};
    int hits = 0;
    Play(def, seed, Mode::AtOnce, [&] {
      for (size_t i = 0; i < 2; ++i) {
        const int32_t now = def.charactors[i]->hitPoint;
        // Most events change no hit points of this fighter, and a difference of 0 would fail the
        // lower limit.
        if (now == last[i]) continue;
        // Only special moves happen: 10 × [0.8, 1.5], truncated.
        EXPECT_GE(last[i] - now, 8) << "seed " << seed;
        EXPECT_LE(last[i] - now, 15) << "seed " << seed;
        last[i] = now;
        ++hits;
      }
    });
    // Without a hit the limits above would never have been checked.
    EXPECT_GT(hits, 0) << "seed " << seed;
  }
}

TEST(BattleRules, ABudgetSpentEndsInJudgment) {
  // A million hit points and floor damage only: the rounds run out long before anyone falls.
  const Stats tank{.hitPoint = 1'000'000, .attack = 0, .hissatsuAttack = 0, .defence = 1000};
  for (int32_t seed = 0; seed < 20; ++seed) {
    BattleDef def = testing::Duel(Fighter("Iwa", tank), Fighter("Yama", tank));
    // Changes only the language between two plays with the same seed and definition. The end words
    // are expected in both.
    for (core::LANGUAGE language : {core::LANGUAGE::JAPANESE, core::LANGUAGE::ENGLISH}) {
      def.language = language;
      const Fight fight = Play(def, seed);
      ASSERT_TRUE(fight.duel);
      // At or below 0, since the count of rounds left may pass zero.
      EXPECT_LE(fight.remain, 0);
      EXPECT_EQ(fight.duel->word, BattleTexts::VictoryWord::Judgment);
      const std::string winner = fight.duel->winner == 0 ? "Iwa" : "Yama";
      const std::string text =
          language == core::LANGUAGE::JAPANESE ? winner + " の はんていがち！" : winner + " 's Judgment win!";
      // Two events follow the text, the win animation and the duel end, so its index is size - 3.
      // If the text is missing, find returns the end, the index is size and the check fails.
      EXPECT_EQ(std::find(fight.events.begin(), fight.events.end(), "text " + text) - fight.events.begin(),
                static_cast<std::ptrdiff_t>(fight.events.size()) - 3)
          << "the end words come before the win animation and the end";
    }
  }
}

TEST(BattleRules, EqualRatiosGoToTheFirstFighter) {
  // Records without hit points end the fight at the first strike, both at ratio 0.
  for (int32_t seed = 0; seed < 20; ++seed) {
    // The second speed runs from 90 to 109 over the seeds, so the fast fighter is tried on both
    // sides of 100. The first has speed 10 and wins all the same.
    const Fight fight = Play(testing::Duel(Fighter("A", {.hitPoint = 0, .speed = 10}),
                                           Fighter("B", {.hitPoint = 0, .speed = 90 + seed % 20})),
                             seed);
    ASSERT_TRUE(fight.duel);
    EXPECT_EQ(fight.duel->winner, 0) << "seed " << seed;
    EXPECT_EQ(fight.duel->word, BattleTexts::VictoryWord::Overwhelming);
    // The result and the win animation are pinned separately: index 0 is the winner, while BWin is
    // the event just before the end.
    EXPECT_EQ(fight.events[fight.events.size() - 2], "anim BWin");
  }
}

TEST(BattleRules, TheEndWordAndTheWinnerFollowTheCountsAndTheRatios) {
  std::set<BattleTexts::VictoryWord> seen;
  for (int32_t seed = 0; seed < 300; ++seed) {
    // Odd seeds give an even match, even seeds a lopsided one that tends to end early. Together
    // they are meant to bring out all three end words.
    const BattleDef def = seed % 2 ? StandardDuel()
                                   : testing::Duel(Fighter("Big", {.hitPoint = 2000, .attack = 300, .speed = 80}),
                                                   Fighter("Small", {.hitPoint = 150, .attack = 30, .speed = 20}));
    const Fight fight = Play(def, seed);
    ASSERT_TRUE(fight.duel);
    // The word depends on the rounds left: 22 or more is Overwhelming, 21 down to 1 is Victory, 0
    // or less is Judgment.
    const BattleTexts::VictoryWord expected = fight.remain > 21   ? BattleTexts::VictoryWord::Overwhelming
                                              : fight.remain <= 0 ? BattleTexts::VictoryWord::Judgment
                                                                  : BattleTexts::VictoryWord::Victory;
    EXPECT_EQ(fight.duel->word, expected) << "seed " << seed << ", " << fight.remain << " rounds left";
    seen.insert(fight.duel->word);
    // The records in def hold the hit points from the end of the fight, so the winner can be
    // worked out again without the result.
    const float r0 = def.charactors[0]->GetRemainHitPointRate();
    const float r1 = def.charactors[1]->GetRemainHitPointRate();
    // With >= a tie goes to the first fighter.
    EXPECT_EQ(fight.duel->winner, r0 >= r1 ? 0 : 1);
  }
  EXPECT_EQ(seen.size(), 3u) << "every end word occurs";
}

TEST(BattleRules, ADuelChangesRatesPaysCoinsAndSaves) {
  // A hit rate of 100 against a dodge rate of 0, with 400 attack against 100 hit points, so the
  // stronger side wins and the expected changes can be fixed.
  const auto strong = [] {
    return Stats{.hitPoint = 3000, .attack = 400, .speed = 90, .hitRate = 100, .dodgeRate = 0};
  };
  const auto weak = [] { return Stats{.hitPoint = 100, .attack = 10, .speed = 10, .hitRate = 10, .dodgeRate = 0}; };
  struct Case {
    BattleType type;
    bool firstIsStrong;
    int32_t change01;
  };
  // change01 is the change of the first fighter. It gains 150 for an online win but loses 100 for
  // an online defeat; locally it is 100 either way.
  for (const Case& c : {Case{BattleType::VsLocal, true, 100}, Case{BattleType::VsLocal, false, -100},
                        Case{BattleType::VsOnline, true, 150}, Case{BattleType::VsOnline, false, -100}}) {
    const BattleDef def = testing::Duel(Fighter("P", c.firstIsStrong ? strong() : weak()),
                                        Fighter("Q", c.firstIsStrong ? weak() : strong()), c.type);
    const Fight fight = Play(def, 3);
    ASSERT_TRUE(fight.duel);
    EXPECT_EQ(fight.duel->winner, c.firstIsStrong ? 0 : 1);
    EXPECT_EQ(fight.duel->rates.changes, (std::array<int32_t, 2>{c.change01, -c.change01}));
    // The second fighter gets the opposite change, so an online win of the first gives 1650 and
    // 1350.
    const std::vector<store::Rate> expected = {store::Rate("id-P", 1500 + c.change01, kNow),
                                               store::Rate("id-Q", 1500 - c.change01, kNow)};
    const bool online = c.type == BattleType::VsOnline;
    // One store receives both rates and the other stays empty, depending on the battle type.
    EXPECT_EQ(fight.services.remoteRates, online ? expected : std::vector<store::Rate>{});
    EXPECT_EQ(fight.services.localRates, online ? std::vector<store::Rate>{} : expected);
    // The sign stands apart from the number, so a loss reads "1500 - 100" and not "1500 + -100".
    EXPECT_EQ(fight.duel->rateTexts[0],
              c.change01 > 0 ? "1500 + " + std::to_string(c.change01) : "1500 - " + std::to_string(-c.change01));
    // The coins are the same in all four cases, for a win of either side and for both types.
    EXPECT_EQ(fight.services.coins, 20);
    EXPECT_EQ(fight.services.saves, 1);
    EXPECT_EQ(fight.duel->finishTicks, kNow);
  }
}

TEST(BattleRules, ACharacterAgainstItselfChangesNoRate) {
  BattleDef def = StandardDuel();
  // The records stay two separate objects with different values. The shared id alone makes the
  // duel unrated.
  def.charactors[1]->id = def.charactors[0]->id;
  const Fight fight = Play(def, 5);
  ASSERT_TRUE(fight.duel);
  EXPECT_FALSE(fight.duel->rates.rated);
  EXPECT_EQ(fight.duel->rates.changes, (std::array<int32_t, 2>{0, 0}));
  EXPECT_TRUE(fight.services.localRates.empty());
  // A change of zero is written with a plus.
  EXPECT_EQ(fight.duel->rateTexts[0], "1500 + 0");
  // An unrated duel still pays its coins.
  EXPECT_EQ(fight.services.coins, 20);
}

// Rebuilds the ranking from what was seen during the fight and compares it with the result.
// Survivors come first, ordered by their remaining strength, and the fallen follow in reverse
// order of falling.
TEST(BattleRules, RoyalePlacesAndRanking) {
  for (int n : {3, 5, 8}) {
    for (int32_t seed = 0; seed < 60; ++seed) {
      const BattleDef def = StandardRoyale(n);
      std::vector<CharactorPtr> knockedOut;  // in the order they fell
      const Fight fight = Play(def, seed, Mode::AtOnce, [&] {
        // A fallen fighter stays at or below 0 for the rest of the fight, so the search through
        // the list keeps it from being added at each later event.
        for (const CharactorPtr& c : def.charactors)
          if (c->hitPoint <= 0 && std::find(knockedOut.begin(), knockedOut.end(), c) == knockedOut.end())
            knockedOut.push_back(c);
      });
      ASSERT_TRUE(fight.royale) << n << " seed " << seed;
      const RoyaleResult& r = *fight.royale;
      ASSERT_EQ(r.charactersInRankOrder.size(), static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) EXPECT_EQ(r.places[static_cast<size_t>(i)], i + 1);
      std::set<const core::Charactor*> distinct;
      size_t survivors = 0;
      // Counts the leading fighters with hit points left. The loop below then proves that no
      // survivor stands further back.
      while (survivors < r.charactersInRankOrder.size() && r.charactersInRankOrder[survivors]->hitPoint > 0)
        ++survivors;
      for (size_t i = 0; i < r.charactersInRankOrder.size(); ++i) {
        distinct.insert(r.charactersInRankOrder[i].get());
        if (i >= survivors) {
          EXPECT_LE(r.charactersInRankOrder[i]->hitPoint, 0) << "survivors come first";
        }
      }
      // No fighter is listed twice, and with n entries that also means none is missing.
      EXPECT_EQ(distinct.size(), static_cast<size_t>(n));
      EXPECT_GE(survivors, 1u);
      for (size_t i = 1; i < survivors; ++i) {
        // The ratio decides, and the hit points break a tie: at a ratio of 0.5, 170 hit points
        // give 0.5017 and 150 give 0.5015.
        const auto key = [](const core::Charactor& c) {
          return c.GetRemainHitPointRate() + static_cast<float>(c.hitPoint) / 100000.0f;
        };
        EXPECT_GE(key(*r.charactersInRankOrder[i - 1]), key(*r.charactersInRankOrder[i]));
      }
      if (survivors > 1) {
        EXPECT_LE(fight.remain, 0) << "several survivors only when the budget ran out";
      }
      // The knocked out follow the survivors from the last one out to the first.
      ASSERT_EQ(survivors + knockedOut.size(), static_cast<size_t>(n)) << n << " seed " << seed;
      // The first to fall takes the last place: with n = 5, knockedOut[0] is expected at index 4
      // and knockedOut[1] at index 3.
      for (size_t k = 0; k < knockedOut.size(); ++k)
        EXPECT_EQ(r.charactersInRankOrder[static_cast<size_t>(n) - 1 - k], knockedOut[k]) << "seed " << seed;
    }
  }
}

TEST(BattleRules, RoyaleBudgetAndMeters) {
  const Fight fight = Play(StandardRoyale(6), 2);
  // Used and remaining rounds add up to the budget at the end of the fight: 70 for this royale of
  // six, 30 for the duel below.
  EXPECT_EQ(fight.consumed + fight.remain, 70);
  // A royale sets up its meters before the figures; a duel does it the other way round.
  EXPECT_EQ(fight.events[0], "meters BattleRoyal 6");
  EXPECT_TRUE(fight.events[1].starts_with("figures "));
  const Fight duel = Play(StandardDuel(BattleType::VsOnline), 2);
  EXPECT_EQ(duel.consumed + duel.remain, 30);
  EXPECT_EQ(duel.events[0], "figures Aka Ao");
  EXPECT_EQ(duel.events[1], "meters VsLocal 2") << "online duels use the local meter layout";
}

TEST(BattleRules, SetupsThatCannotFightAreRefused) {
  const CharactorPtr a = Fighter("A");
  const CharactorPtr b = Fighter("B");
  struct Case {
    BattleType type;
    std::vector<CharactorPtr> fighters;
    std::vector<int32_t> rates;
  };
  // In order: one fighter, three fighters in a duel, fewer rates than fighters, a null fighter,
  // nine fighters in a royale, and a type that is no battle. Apart from the fault itself the rows
  // are consistent, so each is refused for its own reason.
  for (const Case& c : {Case{BattleType::VsLocal, {a}, {1500}}, Case{BattleType::VsOnline, {a, b, a}, {1, 2, 3}},
                        Case{BattleType::VsLocal, {a, b}, {1500}}, Case{BattleType::VsLocal, {a, nullptr}, {1, 2}},
                        Case{BattleType::BattleRoyal, std::vector<CharactorPtr>(9, a), std::vector<int32_t>(9, 1)},
                        Case{BattleType::Invalid, {a, b}, {1, 2}}}) {
    BattleDef def{c.type, c.fighters, c.rates};
    // CheckDef reports the fault as a value and the constructor throws for the same definition, so
    // a caller can ask first.
    EXPECT_FALSE(BattleRules::CheckDef(def));
    HeadlessServices services;
    RecordingPresenter presenter;
    EXPECT_THROW(BattleRules(def, presenter, services), std::invalid_argument);
  }
}

// A team battle is accepted by the constructor, but Prepare and Round send nothing to the
// presenter. Play still returns, because no animation is waiting.
TEST(BattleRules, TeamBattlesRunNoRound) {
  BattleDef def = StandardDuel();
  def.type = BattleType::Team;
  const Fight fight = Play(def, 1);
  EXPECT_FALSE(fight.finished);
  EXPECT_TRUE(fight.events.empty());
}

TEST(Continuation, RunsAtMostOnce) {
  int runs = 0;
  Continuation k([&] { ++runs; });
  Continuation moved = std::move(k);
  // The move has taken the function away, so this call does nothing and the next one does the
  // counting.
  k();
  moved();
  moved();
  EXPECT_EQ(runs, 1);
  // Running it also empties it, so it tests as false afterwards.
  EXPECT_FALSE(moved);
  Continuation reentrant;
  reentrant = Continuation([&] {
    ++runs;
    // The inner call finds the continuation already empty. It must be emptied before its function
    // runs and not after, or this would call itself without end.
    reentrant();  // a continuation that ends its own animation again
  });
  reentrant();
  // One run from the first continuation and one from this one.
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace doodle::battle
