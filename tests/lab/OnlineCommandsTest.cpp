#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lab/LabProcess.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "store/RemoteSeeder.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::LabOutput;
using testing::LabProcess;

// Runs every case against the embedded store, against Redis when scripts/with-redis (or the
// caller) gives DOODLE_TEST_REDIS_PORT, and against a cluster under scripts/with-redis-cluster.
class OnlineCommandsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string safeName;
    for (char ch : name) safeName += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
    dir_ = fs::temp_directory_path() / ("doodle-lab-online-" + std::to_string(::getpid()) + "-" + safeName);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    lab_ = LabProcess(dir_);
    if (GetParam() == "redis") {
      const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
      if (!port || !*port) GTEST_SKIP() << "DOODLE_TEST_REDIS_PORT is not set (run under scripts/with-redis)";
      env_ = {{"DOODLE_REDIS_HOST", "127.0.0.1"},
              {"DOODLE_REDIS_PORT", port},
              // Runs sharing one server never see each other's pool.
              {"DOODLE_REDIS_PREFIX", "doodle-labtest:" + std::to_string(::getpid()) + ":" + safeName + ":"}};
    }
    if (GetParam() == "cluster") {
      const char* nodes = std::getenv("DOODLE_TEST_REDIS_CLUSTER");
      if (!nodes || !*nodes)
        GTEST_SKIP() << "DOODLE_TEST_REDIS_CLUSTER is not set (run under scripts/with-redis-cluster)";
      env_ = {{"DOODLE_REDIS_CLUSTER", nodes},
              {"DOODLE_REDIS_PREFIX", "doodle-labtest:" + std::to_string(::getpid()) + ":" + safeName + ":"}};
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  LabOutput Online(std::vector<std::string> args, bool noSeed = false) const {
    const std::string backend = GetParam() == "cluster" ? "redis" : GetParam();
    std::vector<std::string> full = {"online", "--backend", backend, "--data-dir", (dir_ / "data").string()};
    if (noSeed) full.push_back("--no-seed");
    full.insert(full.end(), args.begin(), args.end());
    return lab_.Run(full, env_);
  }
  // The printed JSON of a command that must succeed.
  std::string Out(std::vector<std::string> args, bool noSeed = false) const {
    LabOutput run = Online(args, noSeed);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args) << ": " << run.err;
    return run.out.empty() ? "" : run.out.substr(0, run.out.size() - 1);
  }
  static platform::JsonDocument Json(const std::string& text) {
    auto doc = platform::JsonDocument::Parse(text);
    EXPECT_TRUE(doc.ok()) << "not JSON: " << text;
    if (!doc) doc = platform::JsonDocument::Parse("null");
    return std::move(*doc);
  }

  fs::path dir_;
  LabProcess lab_{""};
  std::map<std::string, std::string> env_;
};

TEST_P(OnlineCommandsTest, EveryCommandOnASeededPool) {
  ASSERT_EQ(Out({"seed", "--count", "6"}), "6");
  EXPECT_EQ(Out({"rank", "-1000000"}), "6");
  EXPECT_EQ(Out({"rank", "1000000"}), "0");

  std::set<std::string> pool;
  auto random = Json(Out({"random", "30"}));
  ASSERT_TRUE(random.Root().IsArray());
  EXPECT_EQ(random.Root().Size(), 30u);
  for (size_t i = 0; i < random.Root().Size(); ++i) pool.emplace(random.Root()[i].GetString());
  ASSERT_GE(pool.size(), 2u);
  EXPECT_LE(pool.size(), 6u);
  EXPECT_EQ(Out({"random", "0"}), "[]");

  // A character's rank is the rank of its rating. The search looks one way from the rating, up or
  // down at random, so the character it starts from has others on both sides.
  std::string id;
  int32_t rate = 0;
  for (const auto& candidate : pool) {
    auto rateRank = Json(Out({"rate-rank", candidate}));
    const int32_t candidateRate = *rateRank.Root().Int32At("rate");
    const int32_t rank = *rateRank.Root().Int32At("rank");
    EXPECT_EQ(std::to_string(rank), Out({"rank", std::to_string(candidateRate)}));
    if (rank >= 2 && rank <= 5) {
      id = candidate;
      rate = candidateRate;
    }
  }
  ASSERT_FALSE(id.empty()) << "no character in the middle of the pool";
  auto record = Json(Out({"get", id}));
  EXPECT_EQ(*record.Root().StringAt("id"), id);

  // The opponent is someone else, stored with the rating it is shown with.
  auto near = Json(Out({"near", id, std::to_string(rate)}));
  ASSERT_TRUE(near.Root().IsObject()) << near.Root().Serialize();
  const std::string opponent = *near.Root().StringAt("id");
  EXPECT_NE(opponent, id);
  EXPECT_TRUE(platform::IsGuid(opponent));
  EXPECT_NE(Out({"get", opponent}), "null");
  EXPECT_EQ(*Json(Out({"rate-rank", opponent})).Root().Int32At("rate"), *near.Root().Int32At("rate"));

  EXPECT_EQ(Out({"like", id}), "1");
  EXPECT_EQ(Out({"like", id}), "2");
  EXPECT_EQ(Out({"like", opponent}), "1");

  // The fourth report withdraws the character from the pool.
  for (const char* count : {"1", "2", "3"}) EXPECT_EQ(Out({"report", id}), count);
  EXPECT_NE(Out({"get", id}), "null");
  EXPECT_EQ(Out({"report", id}), "4");
  EXPECT_EQ(Out({"get", id}), "null");
  EXPECT_NE(Out({"get", opponent}), "null");

  // Ids go into keys: anything but a GUID is refused before the store is asked.
  const std::vector<std::vector<std::string>> badIds = {
      {"get", "not-a-guid"},
      {"like", "../../etc"},
      {"report", "x"},
      {"rate-rank", ""},
      {"near", "charactors/*", "1500"},
      {"get", id + "0"},
  };
  for (const auto& args : badIds) {
    LabOutput run = Online(args);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(args);
    EXPECT_THAT(run.err, HasSubstr("is not a character id")) << ::testing::PrintToString(args);
    EXPECT_EQ(run.out, "") << ::testing::PrintToString(args);
  }
  EXPECT_EQ(Online({"seed", "--count", "-1"}).exitCode, 1);
  EXPECT_EQ(Online({"random", "1001"}).exitCode, 1);
  EXPECT_EQ(Out({"rank", "-1000000"}), "6");
}

TEST_P(OnlineCommandsTest, EmptyPoolWithoutSeeding) {
  const std::string absent = "0b9e6f3c-2d4a-4c1e-9f7a-5e8d3c2b1a00";
  EXPECT_EQ(Out({"rank", "0"}, true), "0");
  EXPECT_EQ(Out({"random", "3"}, true), "[]");
  EXPECT_EQ(Out({"near", absent, "1500"}, true), "null");
  EXPECT_EQ(Out({"get", absent}, true), "null");
  EXPECT_EQ(Out({"rate-rank", absent}, true), R"({"rate":1500,"rank":0})");
  LabOutput report = Online({"report", absent}, true);
  EXPECT_EQ(report.exitCode, 1);
  EXPECT_THAT(report.err, HasSubstr("no online character " + absent));
  EXPECT_EQ(report.out, "");

  // Without --no-seed an empty embedded pool is seeded first, as the game does; Redis never is.
  const int seeded = GetParam() == "sqlite" ? store::RemoteSeeder::kDefaultCount : 0;
  EXPECT_EQ(Out({"rank", "-1000000"}), std::to_string(seeded));
  EXPECT_EQ(Out({"rank", "-1000000"}), std::to_string(seeded));
}

// A Redis nobody answers at: near is an error like every other command, never a printed null.
TEST_P(OnlineCommandsTest, AnUnreachableStoreIsAnErrorForEveryRead) {
  if (GetParam() != "redis") GTEST_SKIP() << "only a server can be unreachable";
  std::map<std::string, std::string> env = env_;
  env["DOODLE_REDIS_PORT"] = "1";
  env["DOODLE_REDIS_CONNECT_TIMEOUT_MS"] = "200";
  const std::string someone = "0b9e6f3c-2d4a-4c1e-9f7a-5e8d3c2b1a00";
  for (std::vector<std::string> args :
       {std::vector<std::string>{"near", someone, "1500"}, {"rank", "1500"}, {"random", "2"}, {"get", someone}}) {
    std::vector<std::string> full = {"online", "--backend", "redis", "--data-dir", (dir_ / "data").string()};
    full.insert(full.end(), args.begin(), args.end());
    LabOutput run = lab_.Run(full, env);
    EXPECT_EQ(run.exitCode, 1) << args[0] << ": " << run.out;
    EXPECT_EQ(run.out, "") << args[0];
    EXPECT_THAT(run.err, HasSubstr("127.0.0.1:1")) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, OnlineCommandsTest, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::lab
