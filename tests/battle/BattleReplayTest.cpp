/*
 * Fights duels in the real battle scene, shares one as a replay code and plays that code again.
 * The scene asks for its setup through a callback that returns the fixture's current setup, so a
 * test fills in fighters, seed and services before it calls Play. The clipboard hook leaves the
 * shared code in the fixture, where the test decodes it. The two fights are compared by their
 * commentary, and their effects by the services each was given.
 */
#include <gtest/gtest.h>

#include "battle/BattleScene.h"
#include "battle/rules/HeadlessServices.h"
#include "core/CharactorGenerator.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"
#include "share/ReplayCode.h"

namespace doodle::battle {
namespace {

// 54,000 steps, which is 15 minutes at 60 steps a second. It bounds the loop in Play, so a fight
// that does not finish cannot hang the run.
constexpr int kFrameLimit = 60 * 60 * 15;

// Generates a fighter from a gradient drawn inside a blank border of 4 pixels. The tint shifts the
// red channel, so different tints give different pictures; for the tints used here, at most 160 +
// 45 = 205, the sum fits into a byte.
core::CharactorPtr Drawn(uint8_t tint, std::string name) {
  engine::Picture p(50, 50);
  for (int y = 4; y < 46; ++y)
    for (int x = 4; x < 46; ++x) p.Set(x, y, {static_cast<uint8_t>(tint + x), static_cast<uint8_t>(y * 5), 80, 255});
  engine::TestClock clock;
  auto c = *core::CharactorGenerator::Generate(p, core::LANGUAGE::ENGLISH, clock);
  c->name = std::move(name);
  return c;
}

class BattleReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns a copy of setup as it is when the scene asks, so later changes to the fixture reach
    // the next load.
    RegisterBattleScene(scenes.engine().scenes(), [this](engine::Engine&) { return setup; });
    scenes.Register("Title", [](engine::SceneContext&) {});
    setup.params.language = core::LANGUAGE::ENGLISH;
    setup.params.battleType = core::Const::BattleType::VsLocal;
    setup.params.rates = {1450, 1550};
    setup.hooks.copyToClipboard = [this](const std::string& code) -> Status {
      copied = code;
      return {};
    };
  }

  // Fights to the end and returns the commentary.
  std::vector<std::string> Play(std::shared_ptr<HeadlessServices> services) {
    // Fresh services for each fight keep the rates and coins of the original apart from those of
    // the replay.
    setup.hooks.services = services;
    EXPECT_TRUE(scenes.Load(kBattleSceneName));
    BattleManager& manager = *scenes.engine().FindComponent<BattleManager>();
    int frames = 0;
    while (!manager.Rules()->IsFinished() && frames++ < kFrameLimit) scenes.Step();
    scenes.Step();
    return manager.Presentation().Log();
  }

  engine::SceneTest scenes;
  BattleSceneSetup setup;
  std::string copied;
};

TEST_F(BattleReplayTest, ASharedDuelPlaysAgainBlowForBlowAndRatesNobody) {
  setup.params.charactors = {Drawn(30, "Left"), Drawn(160, "Right")};
  setup.hooks.rulesSeed = 4242;
  auto original = std::make_shared<HeadlessServices>();
  const std::vector<std::string> fought = Play(original);
  EXPECT_EQ(original->localRates.size(), 2u);
  EXPECT_EQ(original->coins, 20);

  ASSERT_TRUE(scenes.Press("ShareReplayButton"));
  EXPECT_FALSE(scenes.Get<engine::ui::Text>("ShareReplayText")->DisplayText().empty());
  auto replay = share::ReplayCode::Decode(copied);
  ASSERT_TRUE(replay) << replay.message();
  EXPECT_EQ(replay->seed, 4242);

  engine::Random::Global().InitState(1);  // whatever the generator holds, the replay starts from its seed
  engine::TestClock clock;
  // Fighters and rates below come out of the decoded code and not from the original objects, so
  // the code has to carry all that the fight depends on.
  auto fighters = *share::ReplayCode::Fighters(*replay, clock);
  setup.params.charactors = {fighters[0], fighters[1]};
  setup.params.rates = {replay->rates[0], replay->rates[1]};
  setup.params.replaySeed = replay->seed;
  setup.hooks.rulesSeed = 1;  // ignored for a replay
  auto watched = std::make_shared<HeadlessServices>();
  EXPECT_EQ(Play(watched), fought);
  // Watching must have no effect: no rate in either store, no coins and no reward button.
  EXPECT_TRUE(watched->localRates.empty());
  EXPECT_TRUE(watched->remoteRates.empty());
  EXPECT_EQ(watched->coins, 0);
  EXPECT_FALSE(scenes.Find("RewardVideoButton")->activeInHierarchy());
}

TEST_F(BattleReplayTest, ADuelOfSampleCharactersOffersNoReplay) {
  // One sample among the two fighters is enough to hide the button. The fight gets a copy of the
  // sample.
  setup.params.charactors = {std::make_shared<core::Charactor>(*core::Const::GetSampleChara(1)), Drawn(3, "Drawn")};
  setup.hooks.rulesSeed = 5;
  Play(std::make_shared<HeadlessServices>());
  EXPECT_FALSE(scenes.Find("ShareReplayButton")->activeInHierarchy());
}

}  // namespace
}  // namespace doodle::battle
