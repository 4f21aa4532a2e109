/*
 * Runs the lab's store and profile commands on data folders and checks what they print, refuse and
 * leave on disk. SetUp has the lab write sample records, and Sample and SampleId give the tests
 * their paths and ids. State passes from one run to the next through the data folder, so a later
 * command shows what an earlier one really saved. WithStore opens the same folder from inside the
 * test, to write ratings or damage that the lab then has to read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lab/LabProcess.h"
#include "platform/Json.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Ticks.h"
#include "store/Repository.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LabOutput;
using testing::LabProcess;

// The two ways a player names the data folder: the option, or the environment.
enum class FolderBy { Option, Environment };

// Gives each test its own folder with a set of sample records, and the helpers that run the lab
// and take its output apart.
class StoreCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("doodle-lab-store-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    lab_ = LabProcess(dir_);
    LabOutput samples = lab_.Run({"samples", "--out", (dir_ / "samples").string()});
    // A fatal failure here keeps the test body from running, since the tests read their ids from
    // these samples.
    ASSERT_EQ(samples.exitCode, 0) << samples.err;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `family` is "store" or "profile"; the folder goes in as the test case says.
  LabOutput Lab(FolderBy by, const fs::path& folder, const std::string& family, std::vector<std::string> args) const {
    // The family must come first, then the folder option if there is one, then the command's own
    // words.
    std::vector<std::string> full = {family};
    if (by == FolderBy::Option) {
      full.push_back("--data-dir");
      full.push_back(folder.string());
    }
    full.insert(full.end(), args.begin(), args.end());
    std::map<std::string, std::string> env;
    // In this case the command line does not mention the folder at all, so a pass shows that the
    // variable was read.
    if (by == FolderBy::Environment) env["DOODLE_BRAWL_DATA_DIR"] = folder.string();
    return lab_.Run(full, env);
  }

  fs::path Sample(int kind) const {
    char name[32];
    // The number is padded to two digits, so kind 8 becomes sample-08.json.
    std::snprintf(name, sizeof name, "sample-%02d.json", kind);
    return dir_ / "samples" / name;
  }
  std::string SampleId(int kind) const {
    auto doc = platform::JsonDocument::Parse(LabProcess::Slurp(Sample(kind)));
    // A sample that does not parse gives an empty id instead of stopping the test here.
    return doc ? *doc->Root().StringAt("id") : "";
  }

  // Stands in for the game between lab runs: opens the folder's store directly.
  template <class Body>
  static void WithStore(const fs::path& folder, Body body) {
    auto prefs = platform::SqlitePreferenceStore::Open(folder);
    // ASSERT returns from this function only, so on a failed open the body is skipped while the
    // calling test goes on.
    ASSERT_TRUE(prefs.ok()) << prefs.message();
    std::shared_ptr<platform::PreferenceStore> shared = std::move(*prefs);
    // Repository is used through static calls, so it has to be installed before the body runs. A
    // fatal assertion inside the body leaves only the body, so Uninstall is still reached. The
    // body must not keep the reference it is given.
    store::Repository::Install({shared, std::make_shared<platform::SystemClock>(), folder, nullptr});
    body(*shared);
    store::Repository::Uninstall();
  }

  static platform::JsonDocument Json(const LabOutput& run) {
    auto doc = platform::JsonDocument::Parse(run.out);
    EXPECT_TRUE(doc.ok()) << "not JSON: " << run.out << run.err;
    // The failure is already recorded above. The null document gives callers something valid to
    // work on, so the test can go on and report more.
    if (!doc) doc = platform::JsonDocument::Parse("null");
    return std::move(*doc);
  }
  // [{"id","name","rate"}] as "id:rate" strings, in output order; also checks the member order.
  static std::vector<std::string> IdRates(const LabOutput& run) {
    std::vector<std::string> list;
    auto doc = Json(run);
    for (size_t i = 0; i < doc.Root().Size(); ++i) {
      const platform::JsonValue e = doc.Root()[i];
      // The size check rules out extra members, which the three name checks would not notice.
      EXPECT_EQ(e.Size(), 3u);
      EXPECT_EQ(e.MemberName(0), "id");
      EXPECT_EQ(e.MemberName(1), "name");
      EXPECT_EQ(e.MemberName(2), "rate");
      EXPECT_FALSE(e.StringAt("name")->empty());
      list.push_back(*e.StringAt("id") + ":" + std::to_string(*e.Int32At("rate")));
    }
    return list;
  }

  fs::path dir_;
  LabProcess lab_{""};
};

TEST_F(StoreCommandsTest, CharactersRatesAndDocumentsInEitherFolder) {
  const std::string a = SampleId(8), b = SampleId(9), c = SampleId(10);
  const std::string stranger = "0b9e6f3c-2d4a-4c1e-9f7a-5e8d3c2b1a00";
  // The whole scenario runs once for each way of naming the folder. Each pass has a folder of its
  // own, so the second starts as empty as the first.
  for (FolderBy by : {FolderBy::Option, FolderBy::Environment}) {
    SCOPED_TRACE(by == FolderBy::Option ? "--data-dir" : "DOODLE_BRAWL_DATA_DIR");
    const fs::path folder = dir_ / (by == FolderBy::Option ? "by-option" : "by-env");
    auto store = [&](std::vector<std::string> args) { return Lab(by, folder, "store", std::move(args)); };

    // Nothing is stored yet: the raw document reads as null, the list is empty, and a character
    // without a rating gets the default of 1500.
    EXPECT_EQ(store({"get", "charactor"}).out, "null\n");
    EXPECT_EQ(store({"characters"}).out, "[]\n");
    EXPECT_EQ(store({"rate", a}).out, "1500\n");

    // Kind 8 comes twice on purpose. The second merge must print the same answer as the first, and
    // the list below must still hold three characters.
    for (int kind : {8, 9, 10, 8}) {
      LabOutput merged = store({"merge-character", Sample(kind).string()});
      ASSERT_EQ(merged.exitCode, 0) << merged.err;
      EXPECT_EQ(merged.out, R"({"id":")" + SampleId(kind) + R"(","rate":1500})" + "\n");
    }
    // Merging a stored character again replaces it and moves it to the end.
    EXPECT_THAT(IdRates(store({"characters"})), ElementsAre(b + ":1500", c + ":1500", a + ":1500"));

    // The raw document: three arrays in order, the two unused ones empty, records as merged.
    LabOutput raw = store({"get", "charactor"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    auto doc = Json(raw);
    const platform::JsonValue root = doc.Root();
    ASSERT_EQ(root.Size(), 3u) << raw.out;
    EXPECT_EQ(root.MemberName(0), "charactors");
    EXPECT_EQ(root.MemberName(1), "rates");
    EXPECT_EQ(root.MemberName(2), "IsOnlineChallanger");
    EXPECT_EQ(root.MemberValue(1).Size(), 0u);
    EXPECT_EQ(root.MemberValue(2).Size(), 0u);
    ASSERT_EQ(root.MemberValue(0).Size(), 3u);
    auto file = platform::JsonDocument::Parse(LabProcess::Slurp(Sample(8)));
    // Index 2 is sample 8, which went last when it was merged again. Both sides are parsed and
    // serialized, so spacing in the sample file does not matter.
    EXPECT_EQ(root.MemberValue(0)[2].Serialize(), file->Root().Serialize());
    // Ratings live in a document of their own. Four merges of three characters leave three
    // ratings, not four.
    EXPECT_EQ(Json(store({"get", "rate"})).Root().Find("rates")->Size(), 3u);

    // Ratings the game wrote after battles; ties keep the stored order.
    WithStore(folder, [&](platform::PreferenceStore&) {
      // Only the first pair spells out its type; the braced ones after it take the same type.
      for (auto [id, rate] : {std::pair{b, 1700}, {c, 1200}, {a, 1700}})
        ASSERT_TRUE(store::Repository::MergeRate(*store::Repository::NewRate(id, rate)).ok());
    });
    // Highest rate first. b and a tie at 1700, and b is stored ahead of a, so the order is b, a,
    // c.
    EXPECT_THAT(IdRates(store({"characters", "--sorted-rate"})), ElementsAre(b + ":1700", a + ":1700", c + ":1200"));
    EXPECT_THAT(IdRates(store({"characters"})), ElementsAre(b + ":1700", c + ":1200", a + ":1700"));
    EXPECT_EQ(store({"rate", c}).out, "1200\n");
    // Writing ratings for others does not change the default for an id that has none.
    EXPECT_EQ(store({"rate", stranger}).out, "1500\n");

    LabOutput removed = store({"remove-character", c});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, R"({"removed":")" + c + R"(","local":true})" + "\n");
    EXPECT_THAT(IdRates(store({"characters", "--sorted-rate"})), ElementsAre(b + ":1700", a + ":1700"));
    // c had 1200 before, so 1500 means it is back to the default. The next check shows that its
    // entry is gone from the document, not just reset.
    EXPECT_EQ(store({"rate", c}).out, "1500\n");
    EXPECT_THAT(store({"get", "rate"}).out, ::testing::Not(HasSubstr(c)));

    // Not one of ours: falls to the scouted characters and keeps the player's own.
    LabOutput notOurs = store({"remove-character", stranger});
    // An id that is not among the player's own characters is no error: the run succeeds and says
    // so with "local" false.
    ASSERT_EQ(notOurs.exitCode, 0) << notOurs.err;
    EXPECT_EQ(notOurs.out, R"({"removed":")" + stranger + R"(","local":false})" + "\n");
    EXPECT_EQ(IdRates(store({"characters"})).size(), 2u);
  }
  // Each way reached its own folder, never the default one.
  EXPECT_FALSE(fs::exists(dir_ / "home" / "data" / "doodle-brawl" / "prefs.sqlite3"));
}

// Follows one coin count through accepted and refused changes, each made in a separate run, so
// every step also checks that the count was saved.
TEST_F(StoreCommandsTest, ProfileCoinsNeverGoBelowZero) {
  for (FolderBy by : {FolderBy::Option, FolderBy::Environment}) {
    SCOPED_TRACE(by == FolderBy::Option ? "--data-dir" : "DOODLE_BRAWL_DATA_DIR");
    const fs::path folder = dir_ / (by == FolderBy::Option ? "by-option" : "by-env");
    auto profile = [&](std::vector<std::string> args) { return Lab(by, folder, "profile", std::move(args)); };
    // Asks the lab again on each call, so the value comes from the data folder and not from an
    // earlier answer.
    auto coins = [&] { return *Json(profile({"show"})).Root().Int32At("coinCount"); };

    LabOutput shown = profile({"show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    auto first = Json(shown);
    EXPECT_EQ(first.Root().MemberName(0), "coinCount");
    EXPECT_EQ(first.Root().MemberName(1), "tresureBoxOpendTicks");
    EXPECT_EQ(coins(), 0);

    // The changes build on each other: 0 + 7 = 7, then 7 - 5 = 2, then 2 + 0 = 2. A plain 0 is
    // accepted without a sign.
    const std::vector<std::pair<std::string, std::string>> changes = {{"+7", "7"}, {"-5", "2"}, {"0", "2"}};
    for (const auto& [change, after] : changes) {
      LabOutput run = profile({"coins", change});
      EXPECT_EQ(run.exitCode, 0) << change << run.err;
      EXPECT_EQ(run.out, after + "\n") << change;
    }
    // Refused changes exit 1, say why, print nothing and keep the coins.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"-3", "not enough coins: 2 owned, 3 to spend"},
        {"+2147483647", "2147483647"},
        {"+2147483648", "expected +N or -N"},
        {"five", "expected +N or -N"},
        {"+", "expected +N or -N"},
        {"-2x", "expected +N or -N"},
    };
    // With 2 coins owned, -3 would go below zero. +2147483647 is a valid number, but adding it to
    // 2 passes the 32-bit limit. +2147483648 does not fit in 32 bits by itself, so it is refused
    // like text that is no number. The loop relies on each refusal leaving the 2 coins in place
    // for the next.
    for (const auto& [change, message] : refused) {
      LabOutput run = profile({"coins", change});
      EXPECT_EQ(run.exitCode, 1) << change;
      EXPECT_THAT(run.err, HasSubstr(message)) << change;
      EXPECT_EQ(run.out, "") << change;
    }
    EXPECT_EQ(coins(), 2);
    // Spending exactly what is owned is allowed, so zero itself can be reached.
    EXPECT_EQ(profile({"coins", "-2"}).out, "0\n");
  }
}

TEST_F(StoreCommandsTest, BadInputIsRefusedAndLosesNothing) {
  const fs::path folder = dir_ / "data";
  auto store = [&](std::vector<std::string> args) { return Lab(FolderBy::Option, folder, "store", std::move(args)); };
  // This one good record is what the refused merges below must leave untouched.
  ASSERT_EQ(store({"merge-character", Sample(8).string()}).exitCode, 0);

  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  };
  std::string record = LabProcess::Slurp(Sample(9));
  // Half of a real record starts as proper JSON and then breaks off, like a file that was only
  // partly written.
  const std::string truncated = record.substr(0, record.size() / 2);
  // Pairs each path with text the error must contain. Mostly that is the file name; for the record
  // whose id is a number it is the member at fault. The array is valid JSON but no record.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dir_ / "missing.json").string(), "missing.json"},
      {write("broken.json", truncated), "broken.json"},
      {write("empty.json", ""), "empty.json"},
      {write("wrong-type.json", R"({"id":5})"), "\"id\""},
      {write("array.json", "[1,2,3]"), "array.json"},
  };
  for (const auto& [path, message] : cases) {
    LabOutput run = store({"merge-character", path});
    EXPECT_EQ(run.exitCode, 1) << path;
    EXPECT_THAT(run.err, HasSubstr(message)) << path;
    EXPECT_EQ(run.out, "") << path;
  }
  EXPECT_EQ(IdRates(store({"characters"})), std::vector<std::string>{SampleId(8) + ":1500"});

  // A damaged stored document: `get` refuses to print it, a read keeps it aside and reads absent.
  WithStore(folder, [](platform::PreferenceStore& prefs) { ASSERT_TRUE(prefs.Set("charactor", "{broken").ok()); });
  // This has to run before the list command below. get leaves the damaged text where it is, while
  // the list moves it away, after which get would find nothing.
  LabOutput damaged = store({"get", "charactor"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_THAT(damaged.err, HasSubstr("not valid JSON"));
  EXPECT_EQ(damaged.out, "");
  LabOutput list = store({"characters"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out, "[]\n");
  std::vector<std::string> kept;
  // The folder must hold exactly one file with the damaged text unchanged, so the player's data
  // could still be recovered by hand.
  for (const auto& entry : fs::directory_iterator(folder / "corrupt")) kept.push_back(LabProcess::Slurp(entry.path()));
  EXPECT_THAT(kept, ElementsAre("{broken"));
  EXPECT_EQ(store({"get", "charactor"}).out, "null\n");
  // The store must be usable again after the damage. Its new document starts empty, so it holds
  // sample 9 alone and no longer sample 8.
  EXPECT_EQ(store({"merge-character", Sample(9).string()}).exitCode, 0);
  EXPECT_EQ(IdRates(store({"characters"})), std::vector<std::string>{SampleId(9) + ":1500"});
}

}  // namespace
}  // namespace doodle::lab

namespace doodle::lab {
namespace {

// Covers damage to the database file itself, where the test above damages one document inside a
// working database. The refused run must come first, because the second one moves the file.
TEST_F(StoreCommandsTest, ADamagedStoreStopsTheLabUnlessAskedToStartFresh) {
  const fs::path folder = dir_ / "data";
  fs::create_directories(folder);
  // Repeated bytes lack the header of a SQLite file. An empty file would not serve here, since
  // SQLite opens one as a new database.
  const std::string junk(4096, '\x17');
  std::ofstream(folder / "prefs.sqlite3", std::ios::binary) << junk;

  LabOutput refused = Lab(FolderBy::Option, folder, "store", {"characters"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("not a database"));
  EXPECT_THAT(refused.err, HasSubstr("--start-fresh"));
  EXPECT_TRUE(refused.out.empty());
  EXPECT_FALSE(fs::exists(folder / "corrupt")) << "nothing is moved without being asked";

  LabOutput fresh = Lab(FolderBy::Option, folder, "store", {"--start-fresh", "characters"});
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
  // The notice about the moved file goes to the error stream, so the output stays plain JSON for
  // whatever reads it.
  EXPECT_EQ(fresh.out, "[]\n");
  EXPECT_THAT(fresh.err, HasSubstr((folder / "corrupt").string()));
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(folder / "corrupt")) kept.push_back(e.path());
  // Stops the test before kept[0] is used on an empty list.
  ASSERT_EQ(kept.size(), 1u);
  std::ifstream in(kept[0], std::ios::binary);
  // The old file must be kept byte for byte, which is why both streams are opened in binary mode.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

}  // namespace
}  // namespace doodle::lab
