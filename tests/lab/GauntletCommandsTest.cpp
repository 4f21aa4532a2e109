/*
 * Plays gauntlet runs through the command line tool, one child process per call, and checks that
 * the run carries on from what the store kept. SetUp picks the backend from the test parameter and
 * puts its address in env_, SeedPool supplies rivals where a test needs them, and TeamFiles writes
 * the team. Json then runs a gauntlet command that must succeed and parses its output, while
 * refused calls go through Run so their exit code and message can be read. Battle outcomes can
 * vary, so the tests check how results, score and status fit together.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/CharactorGenerator.h"
#include "core/Const.h"
#include "lab/LabProcess.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "server/ServerHarness.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using testing::LabOutput;
using testing::LabProcess;

// Runs against the embedded store, and against Redis, a cluster or two game servers on Redis when
// the scripts give them.
class GauntletCommandsTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A parameterised test's name contains a slash before the parameter, so characters other than
  // letters and digits become dashes to make one folder name. The same name and the process id
  // form the key prefix, which keeps tests sharing a Redis server apart. GTEST_SKIP returns from
  // here and the test body is not run.
  void SetUp() override {
    std::string name;
    for (char ch : std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
      name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
    dir_ = fs::temp_directory_path() / ("doodle-lab-gauntlet-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // LabProcess has no default constructor, so lab_ starts with an empty path and gets its real
    // folder here.
    lab_ = LabProcess(dir_);
    const std::string prefix = "doodle-gauntlettest:" + std::to_string(::getpid()) + ":" + name + ":";
    if (GetParam() == "redis") {
      const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
      if (!port || !*port) GTEST_SKIP() << "DOODLE_TEST_REDIS_PORT is not set (run under scripts/with-redis)";
      // LabProcess drops the DOODLE_ settings from the child's environment, apart from the test
      // port, so the backend's address reaches the tool only through env_.
      env_ = {{"DOODLE_REDIS_HOST", "127.0.0.1"}, {"DOODLE_REDIS_PORT", port}, {"DOODLE_REDIS_PREFIX", prefix}};
    }
    if (GetParam() == "cluster") {
      const char* nodes = std::getenv("DOODLE_TEST_REDIS_CLUSTER");
      if (!nodes || !*nodes)
        GTEST_SKIP() << "DOODLE_TEST_REDIS_CLUSTER is not set (run under scripts/with-redis-cluster)";
      env_ = {{"DOODLE_REDIS_CLUSTER", nodes}, {"DOODLE_REDIS_PREFIX", prefix}};
    }
    if (GetParam() == "server") {
      servers_ = std::make_unique<server::testing::ServerHarness>();
      if (!servers_->Available()) GTEST_SKIP() << servers_->skipReason;
      env_ = {{"DOODLE_SERVER_URL", servers_->urls[0] + "," + servers_->urls[1]}};
    }
  }
  // An online pool to draw rivals from; the embedded store seeds its own, and the game server
  // takes no bulk writes, so its pool is written to the store behind it.
  void SeedPool() {
    if (GetParam() == "redis" || GetParam() == "cluster") {
      ASSERT_EQ(Run("online", {"seed", "--count", "20"}).exitCode, 0);
    }
    if (servers_) {
      for (int i = 0; i < 20; ++i) {
        // Ratings run from 1000 to 1950 in steps of 50. The ids are kept so that tests can tell
        // whether a rival came from this pool.
        auto c = server::testing::MakeCharactor();
        servers_->Put(*c);
        servers_->PutRate(c->id, 1000 + 50 * i);
        pool_.push_back(c->id);
      }
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A cluster uses the same backend name as a single Redis; only the environment set in SetUp
  // tells them apart.
  std::string Backend() const { return GetParam() == "cluster" ? "redis" : GetParam(); }
  LabOutput Run(const std::string& family, std::vector<std::string> args) const {
    // Every call in a test gets the same data folder, which lets a later process find the run an
    // earlier one stored.
    std::vector<std::string> full = {family, "--backend", Backend(), "--data-dir", (dir_ / "data").string()};
    full.insert(full.end(), args.begin(), args.end());
    return lab_.Run(full, env_);
  }
  platform::JsonDocument Json(const std::vector<std::string>& args) const {
    LabOutput run = Run("gauntlet", args);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args) << ": " << run.err;
    auto doc = platform::JsonDocument::Parse(run.out);
    EXPECT_TRUE(doc.ok()) << "not JSON: " << run.out;
    // The failure is already recorded; a null document stands in so that the dereference below has
    // a value.
    if (!doc) doc = platform::JsonDocument::Parse("null");
    return std::move(*doc);
  }
  // Six record files of sample kinds under new ids; a feeble team has every statistic at the
  // lowest a drawing can give, so it loses its first battle to any rival team.
  std::vector<std::string> TeamFiles(bool feeble = false) {
    std::vector<std::string> files;
    // teamIds_ describes the latest team only, in the same order as the files, so it can be
    // compared directly with the team that status prints.
    teamIds_.clear();
    for (int kind = 10; kind < 16; ++kind) {
      // This is a copy, so the new id and lowered statistics do not touch the shared sample.
      core::Charactor c(*core::Const::GetSampleChara(kind));
      c.id = platform::NewGuid();
      if (feeble) {
        using G = core::CharactorGenerator;
        // Current and maximum values are lowered together, here and for speed, so neither is left
        // above the other.
        c.maxHitPoint = c.hitPoint = G::kHitPointDraw.lower;
        c.attackPoint = G::kAttackPointDraw.lower;
        c.hissatsuAttackPoint = G::kHissatsuAttackPointDraw.lower;
        c.diffencePoint = G::kDiffencePointDraw.lower;
        c.maxSpeedPoint = c.speedPoint = G::kSpeedPointDraw.lower;
        c.hissatsuHatsudoRate = G::kHissatsuHatsudoRateDraw.lower;
        c.hitRate = G::kHitRateDraw.lower;
        c.dodgeRate = G::kDodgeRateDraw.lower;
      }
      const fs::path path = dir_ / ("member" + std::to_string(kind) + ".json");
      std::ofstream(path) << c.ToJson();
      files.push_back(path.string());
      teamIds_.push_back(c.id);
    }
    return files;
  }
  // Copies the ids out, so the result does not depend on the JSON document staying alive.
  static std::vector<std::string> Ids(const platform::JsonValue& list) {
    std::vector<std::string> ids;
    for (size_t i = 0; i < list.Size(); ++i) ids.emplace_back(list[i].GetString());
    return ids;
  }

  fs::path dir_;
  LabProcess lab_{""};
  std::map<std::string, std::string> env_;
  std::vector<std::string> teamIds_;
  // Set only for the "server" parameter, so the tests also use it to ask whether they run against
  // game servers.
  std::unique_ptr<server::testing::ServerHarness> servers_;
  std::vector<std::string> pool_;
};

TEST_P(GauntletCommandsTest, ARunIsPlayedOverSeveralCallsAndItsStateIsPrinted) {
  SeedPool();
  auto fresh = Json({"status"});
  // Comparing the full text pins the starting values and the order of the members.
  EXPECT_EQ(fresh.Root().Serialize(),
            R"({"status":"StandBy","wins":0,"score":0,"nextScore":1,"life":8000,"best":0,"total":0,"unsent":0,)"
            R"("team":null,"rivals":null,"scouted":[]})");

  std::vector<std::string> play = {"play", "--seed", "7", "--battles", "1", "--team"};
  for (const auto& f : TeamFiles()) play.push_back(f);
  int wins = 0;
  // Each call plays one battle and the next goes on from the stored run. Who wins depends on the
  // rivals the store hands out, so only the bookkeeping is checked here.
  for (int call = 0; call < 3; ++call) {
    // Only the first call names a team; the later ones must take it from the stored run.
    auto out = Json(call == 0 ? play : std::vector<std::string>{"play", "--battles", "1", "--seed", "7"});
    const platform::JsonValue results = *out.Root().Find("results");
    ASSERT_EQ(results.Size(), 1u) << out.Root().Serialize();
    const bool won = *results[0].StringAt("winner") == "you";
    wins = won ? wins + 1 : wins;
    EXPECT_EQ(*results[0].Int32At("wins"), wins);
    // Each win is worth one more than the last, so the score is 1 + 2 + ... + wins: two wins give
    // 3, three give 6. A lost battle leaves both numbers as they were.
    EXPECT_EQ(*results[0].Int32At("score"), wins * (wins + 1) / 2);
    auto status = Json({"status"});
    const auto& s = status.Root();
    EXPECT_EQ(Ids((*s.Find("team"))), teamIds_);
    if (!won) {
      EXPECT_EQ(*s.StringAt("status"), "BattleLose");
      if (servers_ && !s.Find("rivals")->IsNull()) {
        for (const auto& id : Ids(*s.Find("rivals"))) {
          EXPECT_EQ(std::count(pool_.begin(), pool_.end(), id), 1) << id << " is not from the server's pool";
        }
      }
      // A lost run cannot go on without a new team, so the remaining calls are skipped.
      break;
    }
    EXPECT_EQ(*out.Root().StringAt("status"), "Scouted");
    EXPECT_EQ(*s.StringAt("status"), "Scouted");
    EXPECT_EQ(*s.Int32At("life"), *results[0].Int32At("life"));
    EXPECT_GT(*s.Int32At("life"), 0);
    EXPECT_EQ(*s.Int32At("nextScore"), wins + 1);
    EXPECT_TRUE((*s.Find("rivals")).IsNull()) << "scouting clears the rivals";
    const std::vector<std::string> scouted = Ids((*s.Find("scouted")));
    // Each win adds one scouted character, and the loop below checks that it is not one of the
    // player's own.
    EXPECT_EQ(scouted.size(), static_cast<size_t>(wins));
    for (const auto& id : scouted) {
      EXPECT_EQ(std::count(teamIds_.begin(), teamIds_.end(), id), 0);
      if (servers_) {
        EXPECT_EQ(std::count(pool_.begin(), pool_.end(), id), 1) << id << " is not from the server's pool";
      }
    }
  }
}

TEST_P(GauntletCommandsTest, ALostRunScoresAndTheNextRunStartsAfresh) {
  SeedPool();
  // The positions matter further down: the battle count is play[4] and the record files start at
  // index 6.
  std::vector<std::string> play = {"play", "--seed", "7", "--battles", "5", "--team"};
  for (const auto& f : TeamFiles(true)) play.push_back(f);
  auto out = Json(play);
  const platform::JsonValue results = *out.Root().Find("results");
  ASSERT_GE(results.Size(), 1u) << out.Root().Serialize();
  ASSERT_EQ(*out.Root().StringAt("status"), "BattleLose") << out.Root().Serialize();
  // The last result holds the final count, so the expected score is right even if some battles
  // were won first.
  const int wins = *results[results.Size() - 1].Int32At("wins");
  const int best = wins * (wins + 1) / 2;
  auto status = Json({"status"});
  EXPECT_EQ(*status.Root().StringAt("status"), "BattleLose");
  EXPECT_EQ(*status.Root().Int32At("life"), 0) << "the lost battle's castle, not the life it went in with";
  EXPECT_EQ(*status.Root().Int32At("life"), *results[results.Size() - 1].Int32At("life"));
  EXPECT_EQ(*status.Root().Int32At("best"), best);
  // This is the first finished run in a fresh store, so total and unsent both equal its score.
  EXPECT_EQ(*status.Root().Int32At("total"), best);
  EXPECT_EQ(*status.Root().Int32At("unsent"), best);

  // A lost run is over: the next needs a team, and a call refused for its team leaves the lost run
  // as it was. The next starts afresh, the best kept until it is beaten.
  std::vector<std::string> fiveFiles = {"play", "--team"};
  // Skips the six leading arguments and drops the last file, which leaves five.
  fiveFiles.insert(fiveFiles.end(), play.begin() + 6, play.end() - 1);
  for (const auto& refused : {std::vector<std::string>{"play", "--battles", "1"}, fiveFiles}) {
    LabOutput again = Run("gauntlet", refused);
    EXPECT_EQ(again.exitCode, 1);
    // The call without a team has three arguments and the one with five files has seven, so the
    // length tells which message to expect.
    EXPECT_NE(again.err.find(refused.size() == 3 ? "give --team" : "needs 6 record files"), std::string::npos)
        << again.err;
    EXPECT_EQ(*Json({"status"}).Root().StringAt("status"), "BattleLose") << "a refused call changes nothing";
  }
  // One battle can add at most one win, so a higher count at the end would mean that wins were
  // carried over from the lost run.
  play[4] = "1";
  auto next = Json(play);
  status = Json({"status"});
  EXPECT_EQ(*status.Root().Int32At("best"), best);
  EXPECT_EQ(*status.Root().Int32At("wins"), *(*next.Root().Find("results"))[0].Int32At("wins"));
  EXPECT_LE(*status.Root().Int32At("wins"), 1);
}

TEST_P(GauntletCommandsTest, ATeamThatCannotFightIsRefusedAndNothingIsStored) {
  auto files = TeamFiles();
  const fs::path broken = dir_ / "broken.json";
  std::ofstream(broken) << R"({"id":"x"})";
  // The first team is one file short. The second has the right number, but its last record lacks
  // most members, so the message must name that file.
  const struct {
    std::vector<std::string> team;
    const char* message;
  } cases[] = {
      {{files.begin(), files.begin() + 5}, "needs 6 record files"},
      {{files[0], files[1], files[2], files[3], files[4], broken.string()}, "broken.json"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"play", "--team"};
    args.insert(args.end(), c.team.begin(), c.team.end());
    LabOutput run = Run("gauntlet", args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Still the status of a fresh store, which shows that neither refused call began a run.
  EXPECT_EQ(*Json({"status"}).Root().StringAt("status"), "StandBy");
}

// Each value becomes the test's suffix and is what SetUp and Backend compare against, so a new
// backend needs its branch there too. gtest allows only letters, digits and underscores in these
// suffixes.
INSTANTIATE_TEST_SUITE_P(Backends, GauntletCommandsTest, ::testing::Values("sqlite", "redis", "cluster", "server"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::lab
