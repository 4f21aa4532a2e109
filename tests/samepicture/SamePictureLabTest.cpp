/*
 * Runs the lab's samepicture deal and battle commands through LabProcess and checks their exit
 * code, output and error text. The fixture gives each test its own directory; its helpers write
 * records there as JSON and return the paths that go into the argument lists. Successful runs pass
 * through Parse, which expects exit code 0 and readable JSON, while refused runs must exit with 1
 * and name the problem.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "lab/LabProcess.h"
#include "platform/Json.h"

namespace doodle::samepicture {
namespace {

namespace fs = std::filesystem;
using lab::testing::LabOutput;
using lab::testing::LabProcess;

class SamePictureLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep directories apart when several tests run at the same
    // time, so TearDown of one cannot delete the files of another.
    dir_ = fs::temp_directory_path() / ("doodle-samepicture-lab-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  core::Charactor Record(const std::string& id, int32_t speed = 60, int32_t hitRate = 90) {
    // Static, so the picture is encoded on the first call and reused for later records.
    static const std::string picture =
        core::ApplicationUtility::ToBase64Png(engine::Picture(50, 50, {40, 200, 90, 255}));
    return core::Charactor(id, picture, "n-" + id, 0, 400, 60, 120, 40, speed, 10, hitRate, 10, std::string("beam"));
  }
  // One file holding an array of records with ids prefix0 … prefix(count − 1).
  std::string ArrayFile(const std::string& name, const std::string& prefix, int count) {
    std::string text = "[";
    // The comma goes before each record but the first; a count of 0 leaves "[]".
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + Record(prefix + std::to_string(i)).ToJson();
    return Write(name, text + "]");
  }
  // The file is named after the id, so a second record with the same id in one test overwrites the
  // first file.
  std::string RecordFile(const core::Charactor& c) { return Write(c.id + ".json", c.ToJson()); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is handed to the lab.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  LabOutput Lab(const std::vector<std::string>& args) { return LabProcess(dir_).Run(args); }

  fs::path dir_;
};

// Uses EXPECT because an ASSERT returns without a value, which does not compile in a function that
// returns a document.
platform::JsonDocument Parse(const LabOutput& run) {
  EXPECT_EQ(run.exitCode, 0) << run.err;
  auto doc = platform::JsonDocument::Parse(run.out);
  EXPECT_TRUE(doc) << run.out;
  return std::move(*doc);
}

TEST_F(SamePictureLabTest, DealPrintsEachRoundsAtariAndAreasInDealtOrder) {
  const std::string pool = ArrayFile("pool.json", "p", 9);
  const std::string more = ArrayFile("more.json", "q", 3);
  const std::string repeat = RecordFile(Record("p0"));
  // The files hold 9 + 3 + 1 = 13 records but 12 different ids, because p0 comes twice.
  auto run = Lab({"samepicture", "deal", pool, more, repeat, "--seed", "8", "--rounds", "3"});
  auto doc = Parse(run);
  auto rounds = *doc.Root().Find("rounds");
  ASSERT_EQ(rounds.Size(), 3u);
  for (size_t r = 0; r < rounds.Size(); ++r) {
    const std::string atari(rounds[r].Find("atari")->GetString());
    auto areas = *rounds[r].Find("areas");
    ASSERT_EQ(areas.Size(), 4u);
    for (size_t a = 0; a < 4; ++a) {
      std::set<std::string> ids;
      // The set folds equal ids together: six dealt pictures with one repeat would give a size of
      // 5.
      for (size_t i = 0; i < areas[a].Size(); ++i) ids.emplace(areas[a][i].GetString());
      EXPECT_EQ(ids.size(), 6u) << "six different pictures, the repeated p0 only once";
      EXPECT_TRUE(ids.count(atari));
    }
  }
  EXPECT_EQ(Lab({"samepicture", "deal", pool, more, repeat, "--seed", "8", "--rounds", "3"}).out, run.out);
  // Only the first 60 characters are compared. This run leaves out --rounds, so whole outputs
  // could differ by their number of rounds and say nothing about the seed.
  EXPECT_NE(Lab({"samepicture", "deal", pool, more, "--seed", "9"}).out.substr(0, 60), run.out.substr(0, 60));
}

TEST_F(SamePictureLabTest, BadDealsExitWithAClearError) {
  const std::string ten = ArrayFile("ten.json", "t", 10);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first deal has 11 records but 10 ids, so a plain count would let it through. The second
  // has 11 ids, just enough to deal, so its error comes from --rounds alone.
  const std::vector<Case> cases{
      {{"samepicture", "deal", ten, RecordFile(Record("t3"))}, "the pool holds 10 different characters"},
      {{"samepicture", "deal", ten, ArrayFile("one.json", "u", 1), "--rounds", "0"}, "--rounds is 0"},
      {{"samepicture", "deal", Write("bad.json", "[{\"id\":1}]")}, "bad.json [0]"},
      {{"samepicture", "deal", (dir_ / "missing.json").string()}, "missing.json"},
  };
  for (const Case& c : cases) {
    auto run = Lab(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    // A refused deal prints nothing to the output, so a reader of the JSON never gets half a
    // result.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(SamePictureLabTest, BattleRunsAreasWithAnEmptyOneAndPrintsSurvivors) {
  const std::string a1 = RecordFile(Record("a1")), a2 = RecordFile(Record("a2", 90));
  const std::string c1 = RecordFile(Record("c1", 40));
  // Two --area flags in a row make an empty area that keeps its number, so c1 fights as area 2 and
  // area 1 has nobody.
  auto run = Lab({"samepicture", "battle", "--area", a1, a2, "--area", "--area", c1, "--seed", "5"});
  auto doc = Parse(run);
  const int winner = doc.Root().Find("winner")->GetInt32();
  EXPECT_TRUE(winner == 0 || winner == 2) << run.out;
  EXPECT_GT(doc.Root().Find("rounds")->GetInt32(), 0);
  EXPECT_GT(doc.Root().Find("attacks")->GetInt32(), 0);
  auto survivors = *doc.Root().Find("survivors");
  ASSERT_EQ(survivors.Size(), 3u);
  EXPECT_EQ(survivors[1].Size(), 0u);
  EXPECT_GT(survivors[static_cast<size_t>(winner)].Size(), 0u);
  // The winner is 0 or 2 here, so 2 - winner is the other occupied area: 2 - 0 = 2 and 2 - 2 = 0.
  EXPECT_EQ(survivors[static_cast<size_t>(2 - winner)].Size(), 0u);
  EXPECT_EQ(Lab({"samepicture", "battle", "--area", a1, a2, "--area", "--area", c1, "--seed", "5"}).out, run.out);
}

// Fighters that never attack or never hit end at the bound instead of running forever.
TEST_F(SamePictureLabTest, BattleNoFighterCanFinishEndsAtTheBound) {
  // The first fighter has speed 0 and gets no attack; the second has speed 70 but hit rate 0, so
  // its attacks miss.
  auto run = Lab({"samepicture", "battle", "--area", RecordFile(Record("still", 0)), "--area",
                  RecordFile(Record("blind", 70, 0))});
  auto doc = Parse(run);
  EXPECT_EQ(doc.Root().Find("rounds")->GetInt32(), 10000);
  // The list has one entry per area, so 2 says nothing about who is still alive.
  EXPECT_EQ(doc.Root().Find("survivors")->Size(), 2u);
}

TEST_F(SamePictureLabTest, BadBattlesExitWithAClearError) {
  const std::string one = RecordFile(Record("one"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Two bare --area flags satisfy the minimum of two areas, so that case reaches the check for
  // fighters. The fourth case has five flags, one over the limit, and the last is a valid battle
  // apart from its seed.
  const std::vector<Case> cases{
      {{"samepicture", "battle", "--area", "--area"}, "every area is empty"},
      {{"samepicture", "battle", "--area", one}, "at least two --area"},
      {{"samepicture", "battle", one, "--area", "--area"}, "comes before the first --area"},
      {{"samepicture", "battle", "--area", "--area", "--area", "--area", "--area", one}, "at most 4 areas"},
      {{"samepicture", "battle", "--area", one, "--area", one, "--seed", "x"}, "--seed is \"x\""},
  };
  for (const Case& c : cases) {
    auto run = Lab(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace doodle::samepicture
