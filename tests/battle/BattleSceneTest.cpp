/*
 * Plays whole fights on the real battle scene, frame by frame, and holds them against the same
 * fights run by the rules alone. Headless and Play each reduce a fight to an Outcome from the same
 * random seed, so a presentation that disturbs the rules shows up as a different winner, ranking,
 * hit points or log. The scene takes the fixture's setup when it loads, so a test fills it in
 * before calling Play. Fake ads and services record what the scene asks of them, and the tests on
 * coins, ratings, countdown and ways out read those records afterwards.
 */
#include "battle/BattleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/HPMaters.h"
#include "battle/HitEffects.h"
#include "battle/rules/HeadlessBattle.h"
#include "battle/rules/HeadlessServices.h"
#include "core/Const.h"
#include "engine/SceneTest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::battle {
namespace {

using core::CharactorPtr;
using core::Const;

// A long fight is a few minutes of clips at most.
constexpr int kFrameLimit = 60 * 60 * 15;

// Stands in for the advertising controller: records requests; the test decides when a reward
// arrives and on which thread.
class FakeAds final : public shell::RewardedAd, public shell::InterstitialAd {
 public:
  bool CanShowAd() const override { return available; }
  // Keeps the callback instead of calling it, so an empty pendingReward means that no rewarded ad
  // was requested. The overload without arguments belongs to the interstitial.
  void ShowAd(std::function<void()> onRewarded) override { pendingReward = std::move(onRewarded); }
  void ShowAd() override { ++interstitials; }

  bool available = true;
  std::function<void()> pendingReward;
  int interstitials = 0;
};

// Keeps what the fight stores, stamped with the scene's test clock.
class SceneServices final : public BattleServices {
 public:
  // Keeps a reference to the clock, which therefore has to outlive this object.
  explicit SceneServices(const engine::Clock& clock) : clock_(clock) {}
  int64_t NowTicks() const override { return clock_.NowTicks(); }
  void MergeRate(const store::Rate& rate) override { localRates.push_back(rate); }
  void MergeRateToRemote(const store::Rate& rate) override { remoteRates.push_back(rate); }
  void AddCoins(int32_t added) override { coins += added; }
  void SaveProfile() override { ++saves; }

  std::vector<store::Rate> localRates;
  std::vector<store::Rate> remoteRates;
  int32_t coins = 0;
  int saves = 0;

 private:
  const engine::Clock& clock_;
};

// What two runs of a fight are compared by. winner stays -1 without a duel result and ranking
// stays empty without a royale result, so one struct serves both battle types.
struct Outcome {
  int winner = -1;
  int32_t rounds = 0;
  std::vector<int32_t> hitPoints;
  std::vector<std::string> log;
  std::vector<std::string> ranking;
};

std::vector<int32_t> HitPoints(const std::vector<CharactorPtr>& charactors) {
  std::vector<int32_t> points;
  for (const CharactorPtr& c : charactors) points.push_back(c->hitPoint);
  return points;
}

std::vector<std::string> Names(const std::vector<CharactorPtr>& charactors) {
  std::vector<std::string> names;
  for (const CharactorPtr& c : charactors) names.push_back(c->name);
  return names;
}

// Builds its own generator from the seed on each call, so a result depends on no earlier fight.
// The rates of 1500 match those the tests give to the scene.
Outcome Headless(Const::BattleType type, const std::vector<CharactorPtr>& charactors, int32_t seed) {
  BattleDef def;
  def.type = type;
  def.charactors = charactors;
  def.rates.assign(charactors.size(), 1500);
  def.language = core::LANGUAGE::ENGLISH;
  engine::Random random(seed);
  HeadlessBattle battle(std::move(def), true, random);
  // The rules are reached through a reference handed out by battle, so everything needed is copied
  // into outcome before battle goes out of scope.
  BattleRules& rules = battle.Run();
  Outcome outcome;
  if (rules.GetDuelResult()) outcome.winner = rules.GetDuelResult()->winner;
  if (rules.GetRoyaleResult()) outcome.ranking = Names(rules.GetRoyaleResult()->charactersInRankOrder);
  outcome.rounds = rules.ConsumedRoundCount();
  outcome.hitPoints = HitPoints(rules.Charactors());
  outcome.log = battle.Presenter().Log();
  return outcome;
}

class BattleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Const::GetSampleCharas();  // built before any seed is set
    // The callback reads setup at each load rather than now, so a test can change it between two
    // Play calls.
    RegisterBattleScene(scenes.engine().scenes(), [this](engine::Engine&) { return setup; });
    // An empty scene is enough here: the tests check the way out by the name of the active scene.
    scenes.Register("Title", [](engine::SceneContext&) {});
    setup.params.language = core::LANGUAGE::ENGLISH;
    setup.hooks.services = services;
    setup.hooks.rewarded = ads;
    setup.hooks.interstitial = ads;
    setup.hooks.rulesRandom = &rulesRandom;
    setup.hooks.goToBattleResult = [this](std::vector<CharactorPtr> ranking) { results.push_back(Names(ranking)); };
  }

  // Dereferences the lookup unchecked, so the battle scene has to be loaded before this is called.
  BattleManager& Manager() { return *scenes.engine().FindComponent<BattleManager>(); }

  // Steps until the fight is decided, then lets the end settle for a frame.
  Outcome Play(int32_t seed, const std::function<void()>& everyFrame = {}) {
    // The scene holds a pointer to this generator, so it is reseeded in place. Doing it before the
    // load gives anything drawn during setup the same starting state as the generator in Headless.
    rulesRandom.InitState(seed);
    EXPECT_TRUE(scenes.Load(kBattleSceneName));
    int frames = 0;
    // The limit is 54000 steps, fifteen minutes at 60 steps a second. When it is hit, the last
    // test still increments frames to 54001, so the EXPECT_LT below fails instead of the loop
    // running for ever. Rules() must not be null here, so a battle that fails its setup cannot be
    // run through Play.
    while (!Manager().Rules()->IsFinished() && frames++ < kFrameLimit) {
      scenes.Step();
      // Runs after each step of the fight, but not after the settling step below.
      if (everyFrame) everyFrame();
    }
    EXPECT_LT(frames, kFrameLimit) << "the fight never ended";
    scenes.Step();
    BattleRules& rules = *Manager().Rules();
    Outcome outcome;
    if (rules.GetDuelResult()) outcome.winner = rules.GetDuelResult()->winner;
    if (rules.GetRoyaleResult()) outcome.ranking = Names(rules.GetRoyaleResult()->charactersInRankOrder);
    outcome.rounds = rules.ConsumedRoundCount();
    outcome.hitPoints = HitPoints(rules.Charactors());
    outcome.log = Manager().Presentation().Log();
    return outcome;
  }

  // Declared ahead of services, whose initializer takes a reference to scenes.clock. Members are
  // built in this order and destroyed in reverse, so the clock is there for as long as services
  // needs it.
  engine::SceneTest scenes;
  BattleSceneSetup setup;
  std::shared_ptr<SceneServices> services = std::make_shared<SceneServices>(scenes.clock);
  std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
  engine::Random rulesRandom;
  std::vector<std::vector<std::string>> results;
};

// Each rules seed is played under two presentation seeds, four shown fights in all, and both must
// match the one headless run. No characters are set, so the scene falls back on samples 1 and 2,
// the same pair as fighters.
TEST_F(BattleSceneTest, ADuelOnScreenEndsAsTheHeadlessOneWhateverTheCamerasPick) {
  const std::vector<CharactorPtr> fighters{Const::GetSampleChara(1), Const::GetSampleChara(2)};
  for (int32_t seed : {7, 2024}) {
    const Outcome headless = Headless(Const::BattleType::VsLocal, fighters, seed);
    for (int32_t presentationSeed : {1, 99}) {
      setup.hooks.presentationSeed = presentationSeed;
      const Outcome shown = Play(seed);
      EXPECT_EQ(shown.winner, headless.winner) << seed;
      EXPECT_EQ(shown.rounds, headless.rounds) << seed;
      EXPECT_EQ(shown.hitPoints, headless.hitPoints) << seed;
      EXPECT_EQ(shown.log, headless.log) << seed;
      EXPECT_GT(Manager().Presentation().PopupCount(), 0);
    }
  }
}

// The figure's rect in the stage's coordinates, whatever its pivot.
engine::Rect StageRect(const engine::Node& figure) {
  // Moves from the pivot to the top left corner: a figure 100 wide at x 300 with pivot 0.5 starts
  // at 300 - 50 = 250.
  return {figure.position.x - figure.pivot.x * figure.size.x, figure.position.y - figure.pivot.y * figure.size.y,
          figure.size.x, figure.size.y};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  // Half a unit of slack on each side absorbs rounding: against an outer edge at 32, an inner edge
  // at 31.6 passes and one at 31.4 does not.
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.Right() <= outer.Right() + 0.5f &&
         inner.Bottom() <= outer.Bottom() + 0.5f;
}

TEST_F(BattleSceneTest, EveryShownStrikeSaysWhatBecameOfItAndTheFightersStayInTheArena) {
  const std::vector<CharactorPtr> fighters{Const::GetSampleChara(1), Const::GetSampleChara(2)};
  setup.params.charactors = fighters;
  setup.params.rates = {1500, 1500};
  // Below the meters, on the screen: where popups and framed fighters belong.
  const engine::Rect belowMeters{0, HPMaters::kVsBottom, engine::kCanvasWidth,
                                 engine::kCanvasHeight - HPMaters::kVsBottom};
  // Collected over all seeds, since a single fight need not contain each kind of strike.
  std::set<std::string> seen;
  for (int32_t seed : {7, 2024, 5}) {
    SCOPED_TRACE(seed);
    const Outcome headless = Headless(Const::BattleType::VsLocal, fighters, seed);
    // The audio record carries over from one fight to the next; clearing it makes the count of
    // "miss" sounds below belong to this seed alone.
    scenes.audio.effects.clear();
    size_t checked = 0;
    const Outcome shown = Play(seed, [&] {
      BattlePresentation& presentation = Manager().Presentation();
      const Charas::Figures& figures = scenes.engine().FindComponent<Charas>()->StageFigures();
      // Inside the lambda a failed ASSERT leaves just this frame's callback, not the test, so the
      // fight still plays on to its end.
      ASSERT_GT(figures.arena.width, 0);
      // The arena has to lie between x 32 and 32 + 1216 = 1248, and between the bottom of the
      // meters and y 720.
      EXPECT_TRUE(Inside(figures.arena, {32, HPMaters::kVsBottom, 1216, 720 - HPMaters::kVsBottom}));
      for (const engine::Node* figure : {figures.figure1, figures.figure2})
        EXPECT_TRUE(Inside(StageRect(*figure), figures.arena)) << figure->name();
      // checked lives outside the callback, so each strike is examined once, in the step after
      // which it first appears. That timing matters because the flash and the shake are passing
      // states that would be over by the end of the fight.
      for (; checked < presentation.Shown().size(); ++checked) {
        const HitShown& hit = presentation.Shown()[checked];
        const StageFigure& figure = presentation.Figure(hit.figure);
        EXPECT_TRUE(Inside(hit.popup, belowMeters));
        EXPECT_GT(hit.popup.width, 0);
        switch (hit.kind) {
          case HitShown::Kind::Damage: {
            seen.insert(hit.special ? "special" : "hit");
            EXPECT_TRUE(figure.flash->IsFlashing());
            const StageShake* shake = scenes.Get<StageShake>("StageShake");
            EXPECT_TRUE(shake->IsShaking());
            // The shake tells the two kinds of damage apart: a special move has to use the strong
            // amplitude, a plain hit the normal one.
            EXPECT_EQ(shake->Amplitude(), hit.special ? StageShake::kStrongAmplitude : StageShake::kAmplitude);
            break;
          }
          case HitShown::Kind::Miss:
          case HitShown::Kind::Dodge:
            seen.insert(hit.kind == HitShown::Kind::Miss ? "miss" : "dodge");
            // Only a special move misses: the others are dodged.
            EXPECT_EQ(hit.kind == HitShown::Kind::Miss, hit.special);
            EXPECT_FALSE(figure.flash->IsFlashing());
            // The camera keeps a dodging fighter in sight.
            EXPECT_TRUE(Inside(figure.node->WorldRect(), belowMeters)) << figure.node->name();
            break;
        }
      }
    });
    // What is shown never changes the fight.
    EXPECT_EQ(shown.winner, headless.winner);
    EXPECT_EQ(shown.hitPoints, headless.hitPoints);
    EXPECT_EQ(shown.log, headless.log);
    const auto& effects = scenes.audio.effects;
    // Misses and dodges are counted together because both play the "miss" sound, once per strike.
    const auto evasions =
        std::count_if(Manager().Presentation().Shown().begin(), Manager().Presentation().Shown().end(),
                      [](const HitShown& hit) { return hit.kind != HitShown::Kind::Damage; });
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "miss"), evasions);
  }
  // Comparing whole sets fails on a kind that never occurred, which would have left its branch
  // above unchecked. Seeds have to be picked so that all four turn up.
  EXPECT_EQ(seen, (std::set<std::string>{"dodge", "hit", "miss", "special"}));
}

TEST_F(BattleSceneTest, WithoutParametersSamplesOneAndTwoFightALocalDuel) {
  const Outcome shown = Play(5);
  const BattleSceneParams& params = Manager().Params();
  EXPECT_EQ(params.battleType, Const::BattleType::VsLocal);
  // Compares pointers, so the scene must use the shared sample itself and not a copy.
  EXPECT_EQ(params.charactors[0], Const::GetSampleChara(1));
  EXPECT_EQ(params.charactors[1], Const::GetSampleChara(2));
  EXPECT_EQ(params.rates, (std::vector<int32_t>{1500, 1500}));
  // The end words, the rates, 20 coins and one save.
  EXPECT_TRUE(scenes.Find("DispWhenBattleEnd")->activeSelf());
  EXPECT_FALSE(scenes.Get<engine::ui::Text>("VictoryText")->value.Resolve(false).empty());
  // Both are lent samples, whose ratings are never kept: no change is shown for either.
  for (const std::string player : {"Player01", "Player02"}) {
    EXPECT_EQ(scenes.Get<engine::ui::Text>(player + "RateText")->value.Resolve(false), "");
    EXPECT_EQ(scenes.Get<engine::ui::Text>(player + "NewRateText")->value.Resolve(false), "Sample: not rated");
  }
  // The coins, with their sound.
  EXPECT_EQ(scenes.Get<engine::ui::Text>("CoinsEarnedText")->value.Resolve(false), "+20 coins");
  EXPECT_EQ(std::count(scenes.audio.effects.begin(), scenes.audio.effects.end(), "coin"), 1);
  EXPECT_EQ(services->coins, 20);
  EXPECT_EQ(services->saves, 1);
  // Both ratings still reach the services, one per fighter, although the screen shows no change
  // for them.
  EXPECT_EQ(services->localRates.size(), 2u);
  // A find result of 0 means that the last log line begins with the winner's name. winner serves
  // as an index here, so the fight must have produced a duel result.
  EXPECT_EQ(shown.log.back().find(params.charactors[static_cast<size_t>(shown.winner)]->name), 0u);
}

TEST_F(BattleSceneTest, AgainstALentSampleOnlyThePlayersOwnRatingChangeIsShown) {
  // A copy, so that the new id does not end up in the sample shared with the other tests.
  auto own = std::make_shared<core::Charactor>(*Const::GetSampleChara(3));
  own->id = "own-drawing";
  setup.params.charactors = {own, Const::GetSampleChara(2)};
  setup.params.rates = {1500, 1500};
  setup.params.battleType = Const::BattleType::VsLocal;
  Play(5);
  const DuelResult& result = *Manager().Rules()->GetDuelResult();
  // Resolve takes true for Japanese and false for English, so one helper reads a label in either
  // language.
  auto shown = [&](const std::string& name, bool japanese) {
    return std::string(scenes.Get<engine::ui::Text>(name)->value.Resolve(japanese));
  };
  for (bool japanese : {false, true}) {
    EXPECT_EQ(shown("Player01RateText", japanese), result.rateTexts[0]);
    // The new rating is taken from the rules' own result, so the label is checked against the
    // fight and not against a fixed number.
    EXPECT_EQ(shown("Player01NewRateText", japanese), "1500 → " + std::to_string(result.rates.newRates[0]));
    EXPECT_EQ(shown("Player02RateText", japanese), "");
  }
  EXPECT_EQ(shown("Player02NewRateText", false), "Sample: not rated");
  EXPECT_EQ(shown("Player02NewRateText", true), "おてほん: レートなし");
}

// Follows one finished duel through time: the steps below build on each other, as the coins, the
// saves and the countdown all carry on from the state before.
TEST_F(BattleSceneTest, RewardArrivesFromAnotherThreadAndTheInterstitialComesOnceAfterSevenSeconds) {
  Play(11);
  const DuelResult& result = *Manager().Rules()->GetDuelResult();
  auto* reward = scenes.Get<engine::ui::Button>("RewardVideoButton");
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->node().activeSelf(), result.rewardVideoOffered);
  auto countdown = [this] {
    return std::string(scenes.Get<engine::ui::Text>("RemainInterstitialAdStartTimeSecond")->value.Resolve(false));
  };
  EXPECT_EQ(countdown(), "7");

  // This seed's coin flip offers the video.
  ASSERT_TRUE(result.rewardVideoOffered);
  {
    EXPECT_TRUE(reward->interactable);
    ASSERT_TRUE(scenes.Press("RewardVideoButton"));
    ASSERT_TRUE(ads->pendingReward);
    // The thread gets its own copy of the callback, and join makes sure the reward has been
    // reported before the coins are read.
    std::thread([reward = ads->pendingReward] { reward(); }).join();
    EXPECT_EQ(services->coins, 20);  // only queued so far
    scenes.Step();
    // 20 coins for the duel plus 50 for the video, each followed by one save.
    EXPECT_EQ(services->coins, 70);
    EXPECT_EQ(services->saves, 2);
    EXPECT_TRUE(scenes.Find("MoreCoin")->activeSelf());
    EXPECT_FALSE(reward->node().activeSelf());
  }

  scenes.StepSeconds(3);
  // The countdown rounds up: a few single frames have passed besides the 3 seconds, so slightly
  // less than 4 seconds remain and "4" is shown.
  EXPECT_EQ(countdown(), "4");
  EXPECT_EQ(ads->interstitials, 0);
  // 3 + 4.2 seconds takes the total past seven, with room for the frame between the countdown's
  // end and the request.
  scenes.StepSeconds(4.2);
  EXPECT_EQ(ads->interstitials, 1);
  EXPECT_FALSE(scenes.Find("RemainInterstitialAdStartDisp")->activeSelf());
  scenes.StepSeconds(5);
  EXPECT_EQ(ads->interstitials, 1);
  EXPECT_EQ(countdown(), "0");

  bool toTitle = false;
  setup.hooks.goToTitle = [&toTitle] { toTitle = true; };
  // The hook was read at load: without one the scene falls back to loading "Title".
  ASSERT_TRUE(scenes.Press("ToTitleButton"));
  scenes.Step();
  EXPECT_EQ(scenes.engine().scenes().ActiveSceneName(), "Title");
}

TEST_F(BattleSceneTest, ABattleRoyaleEndsAsTheHeadlessOneAndHandsOverItsRankingAfterItsLastWord) {
  std::vector<CharactorPtr> fighters;
  for (int kind : {3, 4, 5, 6, 7}) fighters.push_back(Const::GetSampleChara(kind));
  setup.params.battleType = Const::BattleType::BattleRoyal;
  setup.params.charactors = fighters;
  setup.params.rates.assign(fighters.size(), 1500);
  // 31 runs out of rounds with three standing; 32 ends by knock-out.
  for (int32_t seed : {31, 32}) {
    SCOPED_TRACE(seed);
    // Both seeds append to the same vector, so without this the size check below would fail on the
    // second one.
    results.clear();
    const Outcome headless = Headless(Const::BattleType::BattleRoyal, fighters, seed);
    const Outcome shown = Play(seed, [this] {
      // Past the budget the counter stays at 0: no "??".
      EXPECT_EQ(scenes.Get<engine::ui::Text>("RemainRoundCountText")->value.Resolve(false).find('?'),
                std::string::npos);
    });
    EXPECT_EQ(shown.ranking, headless.ranking);
    EXPECT_EQ(shown.rounds, headless.rounds);
    EXPECT_EQ(shown.hitPoints, headless.hitPoints);
    EXPECT_EQ(shown.log, headless.log);
    // Seed 31 leaves three fighters above zero, so "TimeUp" must show; after the knock-out of seed
    // 32 fewer than two stand and it must stay hidden.
    const auto standing =
        std::count_if(shown.hitPoints.begin(), shown.hitPoints.end(), [](int32_t p) { return p > 0; });
    EXPECT_EQ(scenes.Find("TimeUp")->activeSelf(), standing >= 2);
    // Play stops right after the decision, so a ranking present here would have been handed over
    // before the closing wait of kRoyaleEndSeconds.
    EXPECT_TRUE(results.empty()) << "the last blow is not shown";
    scenes.StepSeconds(BattleManager::kRoyaleEndSeconds);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], headless.ranking);
    // services is shared by both seeds, so zero here means that neither royale paid coins or
    // stored a rating.
    EXPECT_EQ(services->coins, 0);
    EXPECT_TRUE(services->localRates.empty());
    EXPECT_TRUE(scenes.Find("BattleRoyal")->activeSelf());
    EXPECT_FALSE(scenes.Find("DispWhenBattleEnd")->activeSelf());
  }
}

TEST_F(BattleSceneTest, ABattleThatCannotBeSetUpSaysWhyAndLeavesAWayOut) {
  setup.params.battleType = Const::BattleType::VsLocal;
  setup.params.charactors = {Const::GetSampleChara(1)};
  setup.params.rates = {1500};
  // Loading succeeds even though a duel with one fighter cannot start. The failure shows in the
  // null Rules() and in SetupError(), which is why this test does not go through Play.
  ASSERT_TRUE(scenes.Load(kBattleSceneName));
  EXPECT_EQ(Manager().Rules(), nullptr);
  EXPECT_NE(Manager().SetupError().find("2 characters"), std::string::npos);
  EXPECT_TRUE(scenes.Find("ToTitleButton")->activeInHierarchy());
  ASSERT_TRUE(scenes.Press("ToTitleButton"));
  scenes.Step();
  EXPECT_EQ(scenes.engine().scenes().ActiveSceneName(), "Title");
}

}  // namespace
}  // namespace doodle::battle
