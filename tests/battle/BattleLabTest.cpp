/*
 * Runs lab commands and checks their exit code, standard output and standard error. A test writes
 * character records as JSON into its own temporary directory, puts their paths into a command line
 * and parses the single line of JSON that comes back. Successful runs are checked for the exact
 * member names and for relations that hold whatever the dice say, such as rate changes that cancel
 * out. Refused runs must print nothing on standard output and name the culprit on standard error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "lab/LabProcess.h"
#include "platform/Json.h"

namespace doodle::battle {
namespace {

namespace fs = std::filesystem;

using LabRun = lab::testing::LabOutput;
using lab::testing::LabProcess;

// Gives each test a directory of its own, made before the test and removed with its contents
// afterwards.
class LabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps tests of one run apart, so
    // no test can read or delete the records of another.
    dir_ = fs::temp_directory_path() / ("doodle-battle-lab-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a complete record with a plain 50 × 50 picture and returns its path. The special attack
  // is twice the attack, so 60 gives 120; the numbers that are not parameters are the same for
  // every record made here.
  std::string Record(const std::string& name, int32_t hp, int32_t attack, int32_t speed) {
    const std::string picture = core::ApplicationUtility::ToBase64Png(engine::Picture(50, 50, {40, 200, 90, 255}));
    core::Charactor c("id-" + name, picture, name, 0, hp, attack, attack * 2, 40, speed, 10, 80, 20,
                      std::string("beam"));
    const fs::path path = dir_ / (name + ".json");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // command reads it.
    std::ofstream(path) << c.ToJson();
    return path.string();
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }

  LabRun Lab(const std::string& args) { return LabProcess(dir_).Run(LabProcess::Words(args)); }

  fs::path dir_;
};

// One newline in the whole output means that a single line was printed and that it was ended.
platform::JsonDocument Parse(const std::string& out) {
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one JSON line on stdout: " << out;
  auto doc = platform::JsonDocument::Parse(out);
  EXPECT_TRUE(doc) << out;
  return std::move(*doc);
}

// Lists member names in the order of the document, so a comparison with a fixed list also pins the
// order and catches extra members.
std::vector<std::string> Keys(const platform::JsonValue& object) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < object.Size(); ++i) keys.emplace_back(object.MemberName(i));
  return keys;
}

TEST_F(LabTest, DuelPrintsItsOutcome) {
  const std::string a = Record("Aka", 500, 60, 45);
  const std::string b = Record("Ao", 450, 70, 55);
  const LabRun run = Lab("duel " + a + " " + b + " --seed 4");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const platform::JsonDocument doc = Parse(run.out);
  const platform::JsonValue root = doc.Root();
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"winner", "rounds", "hitPoints", "rateChanges", "log"}));
  const int winner = root.Find("winner")->GetInt32();
  EXPECT_TRUE(winner == 0 || winner == 1);
  EXPECT_GT(root.Find("rounds")->GetInt32(), 0);
  EXPECT_EQ(root.Find("hitPoints")->Size(), 2u);
  const platform::JsonValue changes = *root.Find("rateChanges");
  // What one side gains the other loses, whoever wins; the next check fixes the winner's share at
  // 100.
  EXPECT_EQ(changes[0].GetInt32(), -changes[1].GetInt32());
  EXPECT_EQ(changes[static_cast<size_t>(winner)].GetInt32(), 100);
  // The log member is present even without --log, just empty.
  EXPECT_EQ(root.Find("log")->Size(), 0u);
  // The whole output is compared, so hit points and rounds have to match as well as the winner.
  EXPECT_EQ(Lab("duel " + a + " " + b + " --seed 4").out, run.out) << "a seed reproduces the fight";
}

TEST_F(LabTest, DuelLogOnlineRatesAndLanguage) {
  // The records are so unequal that the winner can be written down in advance.
  const std::string strong = Record("Strong", 3000, 400, 90);
  const std::string weak = Record("Weak", 100, 10, 10);
  const LabRun run = Lab("duel " + strong + " " + weak + " --online --rates 1500 1500 --lang en --log --seed 1");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const platform::JsonDocument doc = Parse(run.out);
  const platform::JsonValue root = doc.Root();
  EXPECT_EQ(root.Find("winner")->GetInt32(), 0);
  // An online win of the first fighter is worth 150 here, against 100 in the duel without --online
  // above.
  EXPECT_EQ((*root.Find("rateChanges"))[0].GetInt32(), 150);
  const platform::JsonValue log = *root.Find("log");
  ASSERT_GT(log.Size(), 0u);
  // The last log line is the end phrase, which names the winner. The space before 's belongs to
  // the text.
  EXPECT_TRUE(std::string(log[log.Size() - 1].GetString()).starts_with("Strong 's "))
      << log[log.Size() - 1].GetString();
}

TEST_F(LabTest, DuelAgainstItselfChangesNoRate) {
  const std::string a = Record("Solo", 500, 60, 45);
  // The same file goes in twice, so both sides share one id. No seed is passed, because the zeros
  // below do not depend on how the fight goes.
  const LabRun run = Lab("duel " + a + " " + a);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const platform::JsonDocument doc = Parse(run.out);
  const platform::JsonValue changes = *doc.Root().Find("rateChanges");
  EXPECT_EQ(changes[0].GetInt32(), 0);
  EXPECT_EQ(changes[1].GetInt32(), 0);
}

TEST_F(LabTest, ManyDuelsBetweenSampleKinds) {
  const LabRun run = Lab("duel --sample-kinds 1 2 --count 40 --seed 9");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const platform::JsonDocument doc = Parse(run.out);
  const platform::JsonValue root = doc.Root();
  // With --count the output is a summary with other members than a single duel has.
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"wins", "meanRounds"}));
  const platform::JsonValue wins = *root.Find("wins");
  // The two counts add up to the number of duels, so each duel has exactly one winner and no draw
  // is dropped.
  EXPECT_EQ(wins[0].GetInt32() + wins[1].GetInt32(), 40);
  EXPECT_GT(root.Find("meanRounds")->GetDouble(), 0.0);
}

TEST_F(LabTest, RoyalePrintsTheRanking) {
  std::string files;
  // Five records that get stronger with i: R0 has 300 hit points, attack 50 and speed 30, R4 has
  // 500, 70 and 70.
  for (int i = 0; i < 5; ++i) files += " " + Record("R" + std::to_string(i), 300 + 50 * i, 50 + 5 * i, 30 + 10 * i);
  const LabRun run = Lab("royale" + files + " --seed 2");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const platform::JsonDocument doc = Parse(run.out);
  const platform::JsonValue root = doc.Root();
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"ranking", "rounds"}));
  const platform::JsonValue ranking = *root.Find("ranking");
  ASSERT_EQ(ranking.Size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Keys(ranking[i]), (std::vector<std::string>{"id", "name", "place"}));
    // Places count from 1 and the list is already sorted by them.
    EXPECT_EQ(ranking[i].Find("place")->GetInt32(), static_cast<int>(i + 1));
    EXPECT_TRUE(std::string(ranking[i].Find("id")->GetString()).starts_with("id-R"));
  }
}

TEST_F(LabTest, BadInputIsRefusedWithAClearError) {
  const std::string good = Record("Good", 500, 60, 45);
  // The picture is good here and the hit points are zero, so the refusal can have one cause only.
  core::Charactor hollow("id-hollow", core::ApplicationUtility::ToBase64Png(engine::Picture(50, 50, {1, 2, 3, 255})),
                         "Hollow", 0, 0, 10, 10, 10, 10, 10, 10, 10, std::nullopt);
  const std::string noHitPoints = WriteFile("hollow.json", hollow.ToJson());
  std::string brokenPicture = hollow.ToJson();
  // Both texts are 15 characters long, so one digit changes. With hit points above zero, the
  // picture damaged below is the one thing left to refuse.
  brokenPicture.replace(brokenPicture.find("\"maxHitPoint\":0"), 15, "\"maxHitPoint\":9");
  // The searched text is 15 characters long, so this is the first character of the picture data.
  const size_t image = brokenPicture.find("\"base64image\":\"") + 15;
  // Eight base64 characters stand for six bytes, which lie inside the PNG signature. The length
  // stays the same and the text is still valid base64, so the fault shows when the picture itself
  // is read.
  brokenPicture.replace(image, 8, "AAAAAAAA");
  const std::string noPicture = WriteFile("broken.json", brokenPicture);
  struct Case {
    std::string args;
    std::string message;
  };
  // Each row pairs a command line with a piece of the message it must cause: the bad field, file,
  // option value or the allowed number of fighters.
  for (const Case& c :
       {Case{"duel " + good + " " + noHitPoints, "maxHitPoint"}, Case{"duel " + good + " " + noPicture, "broken.json"},
        Case{"duel " + good + " " + (dir_ / "missing.json").string(), "missing.json"},
        Case{"duel " + good + " " + WriteFile("junk.json", "{\"id\":"), "junk.json"},
        Case{"duel " + good, "two record files"}, Case{"duel --sample-kinds 1 99", "sample kind 99"},
        Case{"duel " + good + " " + good + " --lang fr", "fr"}, Case{"royale " + good + " " + good, "3 to 8"}}) {
    const LabRun run = Lab(c.args);
    EXPECT_NE(run.exitCode, 0) << c.args;
    // A caller that reads standard output must not find half a result there.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
}

}  // namespace
}  // namespace doodle::battle
