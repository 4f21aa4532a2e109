/*
 * Runs the lab's strategy commands through LabProcess and checks exit code, output and error text.
 * Record writes fighters as JSON files into a directory of the test's own, which SetUp makes and
 * TearDown removes, and the commands name those files. A good run prints JSON and exits with 0,
 * while a refused one exits with 1, prints nothing and explains itself in the error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lab/LabProcess.h"
#include "platform/Json.h"
#include "strategy/StrategyFixtures.h"

namespace doodle::strategy {
namespace {

namespace fs = std::filesystem;
using lab::testing::LabOutput;
using lab::testing::LabProcess;
using testing::Stats;

class StrategyLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep runs at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("doodle-strategy-lab-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The default hue is 0, not Unit's 0.3, so special moves are red and stay plain against a red
  // defender.
  std::string Record(const std::string& name, const Stats& s, engine::Rgba8 colour = testing::kRed, float hue = 0) {
    const fs::path path = dir_ / (name + ".json");
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(path) << testing::Unit(name, s, colour, hue)->ToJson();
    return path.string();
  }
  LabOutput Lab(const std::string& args) { return LabProcess(dir_).Run(LabProcess::Words(args)); }
  static platform::JsonDocument Parse(const LabOutput& run) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto doc = platform::JsonDocument::Parse(run.out);
    EXPECT_TRUE(doc) << run.out;
    return std::move(*doc);
  }

  fs::path dir_;
};

TEST_F(StrategyLabTest, StrikePrintsChanceDamageAndType) {
  Stats attacker, defender;
  attacker.attack = 50;
  attacker.hitRate = 87;
  defender.defence = 41;
  defender.dodgeRate = 50;
  const std::string a = Record("a", attacker);
  const std::string green = Record("g", attacker, testing::kGreen);
  const std::string d = Record("d", defender);
  struct Case {
    std::string args;
    std::string out;
  };
  // The chance is 87 − 50 = 37, but a special move prints 100 whatever the rates. Its damage is
  // (150 − 41) × 1.25 = 136.25, cut to 136. A lead of −80 gives the same 180 as no lead, so being
  // behind costs nothing. The two castle rows agree by coincidence: 50 × 3 and the move's own
  // attack are both 150.
  const Case cases[] = {
      {"strike " + a + " " + d, R"({"chance":37,"damage":180,"type":"Invalid"})"},
      {"strike " + a + " " + d + " --lead 250", R"({"chance":37,"damage":315,"type":"Invalid"})"},
      {"strike " + a + " " + d + " --lead -80", R"({"chance":37,"damage":180,"type":"Invalid"})"},
      {"strike " + green + " " + d, R"({"chance":37,"damage":90,"type":"Imaichi"})"},
      {"strike " + a + " " + d + " --special", R"({"chance":100,"damage":136,"type":"Invalid"})"},
      {"strike " + a + " --castle", R"({"damage":150})"},
      {"strike " + a + " --castle --special", R"({"damage":150})"},
  };
  for (const Case& c : cases) {
    const LabOutput run = Lab("strategy " + c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so the order of the fields and the spacing count too.
    EXPECT_EQ(run.out, c.out + "\n") << c.args;
  }
}

TEST_F(StrategyLabTest, BossPrintsThePanelsBoss) {
  Stats boss;
  boss.hissatsuRate = 12;
  const platform::JsonDocument doc = Parse(Lab("strategy boss " + Record("boss", boss)));
  const platform::JsonValue root = doc.Root();
  // The panel doubles life, special attack and defence (500, 150 and 40) and leaves attack at 60.
  // The special moves are 12 / 5 + 2 = 4 in whole numbers.
  EXPECT_EQ(root.Find("maxHitPoint")->GetInt32(), 1000);
  EXPECT_EQ(root.Find("hitPoint")->GetInt32(), 1000);
  EXPECT_EQ(root.Find("attackPoint")->GetInt32(), 60);
  EXPECT_EQ(root.Find("hissatsuAttackPoint")->GetInt32(), 300);
  EXPECT_EQ(root.Find("diffencePoint")->GetInt32(), 80);
  EXPECT_EQ(root.Find("specialMoves")->GetInt32(), 4);
  const double first = root.Find("firstSortieSeconds")->GetDouble();
  // The shares of life, attack, defence, speed, special rate, hit rate and dodge rate add up to
  // about 4.409, so the first wait is about 44.1 seconds. Life and defence count at their doubled
  // values. Dividing by 0.7 makes the next wait about 63.0.
  EXPECT_NEAR(first, 10 * (1000 / 999.0 + 0.6 + 0.8 + 0.4 + 12 / 30.0 + 80 / 99.0 + 0.4), 1e-3);
  EXPECT_NEAR(root.Find("nextSortieSeconds")->GetDouble(), first / 0.7, 1e-3);
}

TEST_F(StrategyLabTest, BattleIsReproducibleBySeedAndRefusesBadInput) {
  const std::string args = "strategy battle --sample-teams --seed 9 --castle 1";
  const LabOutput run = Lab(args);
  const platform::JsonDocument doc = Parse(run);
  const platform::JsonValue root = doc.Root();
  std::vector<std::string> keys;
  for (size_t i = 0; i < root.Size(); ++i) keys.emplace_back(root.MemberName(i));
  // This compares the order of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"winner", "lives", "heatUps", "summoned", "levels", "frames", "seconds"}));
  EXPECT_EQ(Lab(args).out, run.out);

  Stats fine;
  const std::string member = Record("m", fine);
  Stats slow;
  slow.speed = 0;
  const std::string stuck = Record("slow", slow);
  // In turn: a boss with speed 0, members without a boss, a boss without members, a strike with no
  // defender and no --castle, and a file that does not exist.
  for (const std::string& bad :
       {"strategy battle --left " + member + " --left-boss " + stuck + " --sample-teams",
        "strategy battle --left " + member + " --sample-teams", "strategy battle --left-boss " + member,
        "strategy strike " + member, "strategy strike " + member + " " + (dir_ / "missing.json").string()}) {
    const LabOutput refused = Lab(bad);
    EXPECT_EQ(refused.exitCode, 1) << bad;
    EXPECT_TRUE(refused.out.empty()) << bad;
    EXPECT_FALSE(refused.err.empty()) << bad;
  }
  // The loop shows only that the first command is refused. This shows that the boss's speed is the
  // reason, not the mix of a given side with sample teams.
  EXPECT_NE(
      Lab("strategy battle --left " + member + " --left-boss " + stuck + " --sample-teams").err.find("maxSpeedPoint"),
      std::string::npos);
}

}  // namespace
}  // namespace doodle::strategy
