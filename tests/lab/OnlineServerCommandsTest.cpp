// The lab's online commands through the game server: reads as any client, writes signed as the
// device whose key is in the data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "lab/LabProcess.h"
#include "platform/Json.h"
#include "server/ServerHarness.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::LabOutput;
using testing::LabProcess;

// Runs the lab's online commands against the two server URLs of a test harness and checks output,
// exit codes and what the harness reads back. SetUp puts four characters with known rates into the
// harness, and the expected ranks and counts follow from those four. Online adds the server and
// data folder options to a command, and Out wraps it for runs that must succeed. The data folder
// picks the device, so the like and report counts depend on which folder a run names.
class OnlineServerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<server::testing::ServerHarness>();
    // The skip returns from SetUp at once, yet TearDown still runs. dir_ is then still empty,
    // which is why TearDown tests it before removing anything.
    if (!h_->Available()) GTEST_SKIP() << h_->skipReason;
    dir_ = fs::temp_directory_path() / ("doodle-lab-server-" + std::to_string(::getpid()));
    // The folder name holds only the process id, so the tests of one process share it and each
    // must clear it first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    lab_ = LabProcess(dir_);
    for (int32_t rate : {1200, 1400, 1600, 1800}) {
      auto c = server::testing::MakeCharactor();
      h_->Put(*c);
      h_->PutRate(c->id, rate);
      pool_.push_back(c->id);
    }
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // A lab run as the device of data folder `device`, naming the servers on the command line.
  LabOutput Online(std::vector<std::string> args, const std::string& device = "a") const {
    std::vector<std::string> full = {"online",
                                     "--backend",
                                     "server",
                                     "--server-url",
                                     h_->urls[0] + "," + h_->urls[1],
                                     "--data-dir",
                                     (dir_ / device).string()};
    // The command goes after the shared options, so a test passes just its own words, such as rank
    // 1500.
    full.insert(full.end(), args.begin(), args.end());
    return lab_.Run(full);
  }
  std::string Out(std::vector<std::string> args, const std::string& device = "a") const {
    LabOutput run = Online(args, device);
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(args) << ": " << run.err;
    // Cuts the newline that ends the lab's output, so "2\n" compares as "2". Empty output stays
    // empty.
    return run.out.empty() ? "" : run.out.substr(0, run.out.size() - 1);
  }

  std::unique_ptr<server::testing::ServerHarness> h_;
  fs::path dir_;
  // Only a placeholder: SetUp replaces it once dir_ is known.
  LabProcess lab_{""};
  // Ids in order of rising rate: index 0 has 1200, 1 has 1400, 2 has 1600 and 3 has 1800.
  std::vector<std::string> pool_;
};

TEST_F(OnlineServerCommandsTest, ReadsAndCountedWritesGoThroughTheServer) {
  // 1600 and 1800 lie above 1500, which gives 2. The character at 1400 is third from the top,
  // which gives 3.
  EXPECT_EQ(Out({"rank", "1500"}), "2");
  EXPECT_EQ(Out({"rate-rank", pool_[1]}), R"({"rate":1400,"rank":3})");
  EXPECT_EQ(Out({"get", pool_[0]}), *h_->Read("charactors/" + pool_[0]));
  // Five are asked for although only four were put in, so the answer has to repeat a character.
  auto random = platform::JsonDocument::Parse(Out({"random", "5"}));
  ASSERT_TRUE(random && random->Root().IsArray());
  EXPECT_EQ(random->Root().Size(), 5u);
  auto near = platform::JsonDocument::Parse(Out({"near", pool_[1], "1400"}));
  ASSERT_TRUE(near && near->Root().IsObject());
  // The character's own rate is exactly 1400, so it would be the closest match if it were not left
  // out.
  EXPECT_NE(*near->Root().StringAt("id"), pool_[1]);

  // One like and one report per device: the second from the same data folder counts nothing.
  EXPECT_EQ(Out({"like", pool_[2]}), "1");
  EXPECT_EQ(Out({"like", pool_[2]}), "1");
  EXPECT_EQ(Out({"like", pool_[2]}, "b"), "2");
  EXPECT_EQ(Out({"report", pool_[3]}), "1");
  EXPECT_EQ(Out({"report", pool_[3]}), "1");
  EXPECT_EQ(h_->Read("report/" + pool_[3] + "/reportCount"), "1");
  EXPECT_EQ(h_->Read("user-ratings/" + pool_[2] + "/likeCount"), "2");

  LabOutput seed = Online({"seed", "--count", "3"});
  EXPECT_EQ(seed.exitCode, 1);
  EXPECT_THAT(seed.err, HasSubstr("no bulk writes"));
  // All four characters lie above this rate, so a rank of 4 shows that the refused seed added
  // none.
  EXPECT_EQ(Out({"rank", "-1000000"}), "4") << "nothing was seeded";
}

TEST_F(OnlineServerCommandsTest, TheServerComesFromTheEnvironmentAndADeadOneIsAnError) {
  std::vector<std::string> args = {"online", "--backend", "server", "--data-dir", (dir_ / "a").string(), "rank", "0"};
  // The arguments hold no server URL, so the variable alone leads to the second server.
  LabOutput fromEnvironment = lab_.Run(args, {{"DOODLE_SERVER_URL", h_->urls[1]}});
  EXPECT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.err;
  EXPECT_EQ(fromEnvironment.out, "4\n");

  LabOutput none = lab_.Run(args);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_THAT(none.err, HasSubstr("no game server URL"));

  // Nothing normally listens on port 1. The short timeout and zero retries keep the expected
  // failure quick.
  LabOutput dead = lab_.Run(args, {{"DOODLE_SERVER_URL", "http://127.0.0.1:1"},
                                   {"DOODLE_SERVER_CONNECT_TIMEOUT_MS", "200"},
                                   {"DOODLE_SERVER_RETRIES", "0"}});
  EXPECT_EQ(dead.exitCode, 1);
  EXPECT_EQ(dead.out, "");
  EXPECT_THAT(dead.err, HasSubstr("127.0.0.1:1"));
}

}  // namespace
}  // namespace doodle::lab
