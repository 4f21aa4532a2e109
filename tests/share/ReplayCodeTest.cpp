/*
 * Checks that a duel can be packed into a replay code and fought again with the same outcome, and
 * that fights which could not be repeated are refused. Drawn makes a fighter whose statistics come
 * from its picture, and Fight runs a battle without a screen and returns its log. The main test
 * compares the log of the first fight with that of the decoded one, so the code has to bring back
 * fighters, seed, rates and battle type alike.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/rules/HeadlessBattle.h"
#include "core/CharactorGenerator.h"
#include "core/Const.h"
#include "share/ReplayCode.h"
#include "share/ShareCode.h"
#include "share/ShareFixtures.h"

namespace doodle::share {
namespace {

using ::testing::HasSubstr;
using BattleType = core::Const::BattleType;

// Goes through the real generator rather than a fixed record, because Encode accepts only
// statistics the picture itself gives. The names are set afterwards.
core::CharactorPtr Drawn(const engine::Picture& picture, std::string name) {
  engine::TestClock clock;
  auto c = *core::CharactorGenerator::Generate(picture, core::LANGUAGE::JAPANESE, clock);
  c->name = std::move(name);
  c->hissatsuwazaName = "びーむ";
  return c;
}

std::vector<std::string> Fight(std::vector<core::CharactorPtr> fighters, int32_t seed, std::array<int32_t, 2> rates,
                               BattleType type) {
  // The generator is global, so it is seeded before the battle is built; otherwise earlier draws
  // would shift the blows.
  engine::Random::Global().InitState(seed);
  battle::BattleDef def;
  def.type = type;
  def.charactors = std::move(fighters);
  def.rates = {rates[0], rates[1]};
  def.language = core::LANGUAGE::ENGLISH;
  battle::HeadlessBattle battle(std::move(def), true);
  const battle::BattleRules& rules = battle.Run();
  std::vector<std::string> log = battle.Presenter().Log();
  // The result joins the log, so that one comparison of the lists covers the winner and the rate
  // change too.
  log.push_back("winner " + std::to_string(rules.GetDuelResult()->winner) + " changes " +
                std::to_string(rules.GetDuelResult()->rates.changes[0]));
  return log;
}

TEST(ReplayCode, TheReplayedDuelIsTheSameBlowForBlow) {
  const core::CharactorPtr a = Drawn(testing::Drawing(), "あか");
  const core::CharactorPtr b = Drawn(testing::Noisy(), "noise");
  for (int32_t seed : {0, 7, -123456}) {
    SCOPED_TRACE(seed);
    const std::array<int32_t, 2> rates{1400, 1620};
    // The fight gets copies, which keeps a and b as drawn for Encode below and for the next seed.
    const auto original = Fight({std::make_shared<core::Charactor>(*a), std::make_shared<core::Charactor>(*b)}, seed,
                                rates, BattleType::VsOnline);
    auto code = ReplayCode::Encode(*a, *b, seed, rates, BattleType::VsOnline);
    ASSERT_TRUE(code) << code.message();
    auto replay = ReplayCode::Decode(*code);
    ASSERT_TRUE(replay) << replay.message();
    EXPECT_EQ(replay->seed, seed);
    EXPECT_EQ(replay->rates, rates);
    EXPECT_EQ(replay->type, BattleType::VsOnline);
    engine::TestClock clock;
    auto fighters = ReplayCode::Fighters(*replay, clock);
    ASSERT_TRUE(fighters) << fighters.message();
    EXPECT_EQ((*fighters)[0]->name, "あか");
    EXPECT_EQ(Fight({(*fighters)[0], (*fighters)[1]}, replay->seed, replay->rates, replay->type), original);
  }
}

TEST(ReplayCode, FightersWhoseStatisticsThePictureDoesNotGiveAreRefused) {
  const core::CharactorPtr drawn = Drawn(testing::Drawing(), "a");
  // A sample's statistics are not those its picture would generate, and the message has to name
  // that fighter.
  const core::CharactorPtr sample = core::Const::GetSampleChara(3);
  auto code = ReplayCode::Encode(*drawn, *sample, 1, {1500, 1500}, BattleType::VsLocal);
  ASSERT_FALSE(code);
  EXPECT_THAT(code.message(), HasSubstr(sample->name));
  EXPECT_FALSE(ReplayCode::Encode(*drawn, *drawn, 1, {1500, 1500}, BattleType::BattleRoyal));
}

TEST(ReplayCode, DamagedReplayCodesAreRefused) {
  const core::CharactorPtr a = Drawn(testing::Drawing(), "a");
  const std::string good = *ReplayCode::Encode(*a, *a, 5, {1500, 1500}, BattleType::VsLocal);
  // Encoding a Replay directly makes no checks, so these two yield well-formed codes with
  // forbidden content that only Decode can refuse.
  Replay royale = *ReplayCode::Decode(good);
  royale.type = BattleType::BattleRoyal;
  Replay noRate = *ReplayCode::Decode(good);
  noRate.rates[1] = 0;
  struct Case {
    const char* what;
    std::string code;
    const char* reason;
  } cases[] = {
      {"a share code", *ShareCode::Encode(*a), "not a replay code"},
      {"cut short", good.substr(0, good.size() - 3), "checksum"},
      {"not a duel", ReplayCode::Encode(royale), "only duels"},
      {"a rate of 0", ReplayCode::Encode(noRate), "start rate of 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto decoded = ReplayCode::Decode(c.code);
    ASSERT_FALSE(decoded);
    EXPECT_THAT(decoded.message(), HasSubstr(c.reason));
  }
}

}  // namespace
}  // namespace doodle::share
