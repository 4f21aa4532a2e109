// The game's own store on disk, driven by real processes: killed writers and a second instance.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "platform/Json.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/LocalStore.h"
#include "store/ReportedLines.h"
#include "store/RepositoryCharactor.h"
#include "store/StoreFixture.h"

namespace doodle::store {
namespace {

using ::testing::HasSubstr;
using testing::MakeCharactor;

class SqliteReliabilityTest : public testing::StoreTest {
 protected:
  void TearDown() override {
    Repository::Uninstall();
    store_.reset();
    StoreTest::TearDown();
  }
};

// The child: merge characters forever, reporting each id only once it is durable: when
// MergeCharactor returned or, with `later`, when the writer's outcome reached the frame, as the game
// finishes a drawing.
[[noreturn]] void MergeUntilKilled(const std::filesystem::path& folder, int writeFd, int round, bool later) {
  engine::Log::SetEnabled(false);
  auto store = platform::SqlitePreferenceStore::Open(folder);
  if (!store) _exit(2);
  auto clock = std::make_shared<engine::TestClock>();
  Repository::Install({std::move(*store), clock, folder, nullptr});
  auto report = [writeFd](const std::string& id) {
    const std::string line = id + "\n";
    if (::write(writeFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
  };
  auto frame = std::make_shared<engine::MainThreadQueue>();
  int waiting = 0;
  for (int i = 0; i < 100000; ++i) {
    // Every third merge replaces an earlier character of this round instead of adding one.
    const int n = i % 3 == 2 ? i / 2 : i;
    const std::string id = "r" + std::to_string(round) + "-" + std::to_string(n);
    if (!later) {
      if (!Repository::MergeCharactor(MakeCharactor(id))) _exit(3);
      report(id);
      continue;
    }
    ++waiting;
    Status accepted = Repository::MergeCharactor(MakeCharactor(id), frame, [&, id](Status durable) {
      if (!durable) _exit(3);
      --waiting;
      report(id);
    });
    if (!accepted) _exit(3);
    // A player finishes drawings far slower than the disk takes them; a few may wait.
    do {
      frame->Drain();
      if (waiting > 4) std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (waiting > 4);
  }
  _exit(0);
}

TEST_F(SqliteReliabilityTest, AWriterKilledAtRandomMomentsNeverLosesWhatItReportedSaved) {
  std::mt19937 random(20240131);
  std::set<std::string> reported;
  // At least five rounds however slow the machine, more while time allows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int rounds = 0;
  for (; rounds < 40 && (rounds < 5 || std::chrono::steady_clock::now() < deadline); ++rounds) {
    const bool later = rounds % 2 == 1;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      MergeUntilKilled(folder_, fds[1], rounds, later);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 60)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
    auto lines = ReadReportedLines(fds[0]);
    ::close(fds[0]);
    reported.insert(lines.begin(), lines.end());

    auto store = platform::SqlitePreferenceStore::Open(folder_);
    ASSERT_TRUE(store.ok()) << store.message();
    auto keys = (*store)->Keys();
    ASSERT_TRUE(keys.ok());
    for (const auto& key : *keys) {
      auto text = (*store)->Get(key);
      ASSERT_TRUE(text.ok() && *text);
      EXPECT_TRUE(platform::JsonDocument::Parse(**text).ok()) << key << " is torn after round " << rounds;
    }
    Install(std::move(*store));
    auto stored = Repository::GetCharactors();
    ASSERT_TRUE(stored.ok()) << stored.message();
    std::set<std::string> ids;
    for (const auto& c : *stored) ids.insert(c->id);
    for (const auto& id : reported) ASSERT_TRUE(ids.count(id)) << id << " was reported saved but is missing";
    // A character and its rating land together or not at all.
    auto rates = Repository::GetRatesById();
    ASSERT_TRUE(rates.ok());
    EXPECT_EQ(rates->size(), ids.size()) << "round " << rounds << (later ? ", written later" : "");
    for (const auto& id : ids) ASSERT_TRUE(rates->count(id)) << id << " was stored without its rating";
    Repository::Uninstall();
    store_.reset();
  }
  RecordProperty("rounds", rounds);
  RecordProperty("reported", static_cast<int>(reported.size()));
  EXPECT_TRUE(CorruptCopies().empty());
  EXPECT_GT(reported.size(), 0u);
}

// A store written before characters were kept one per row: its conversion on the first start may be
// killed at any moment, and every start after that still reads the same characters, byte for byte.
TEST_F(SqliteReliabilityTest, AConversionKilledAtRandomMomentsLosesNothing) {
  RepositoryCharactor whole;
  RepositoryCharactor rates;
  for (int i = 0; i < 400; ++i) {
    whole.charactors.push_back(MakeCharactor("old-" + std::to_string(i)));
    rates.rates.emplace_back(whole.charactors.back()->id, 1500 + i, 0);
  }
  const std::string text = whole.ToJson();
  std::mt19937 random(7);
  int rounds = 0, converted = 0;
  // At least five rounds however slow the machine, more while time allows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (; rounds < 30 && (rounds < 5 || std::chrono::steady_clock::now() < deadline); ++rounds) {
    {
      auto store = platform::SqlitePreferenceStore::Open(folder_);
      ASSERT_TRUE(store.ok()) << store.message();
      ASSERT_TRUE((*store)->Set(Repository::KEY_CHARACTOR, text).ok());
      ASSERT_TRUE((*store)->Set(Repository::KEY_RATE, rates.ToJson()).ok());
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::Log::SetEnabled(false);
      if (!LocalStore::Start(folder_, std::make_shared<engine::TestClock>())) _exit(2);
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the conversion failed with " << WEXITSTATUS(status);

    auto store = platform::SqlitePreferenceStore::Open(folder_);
    ASSERT_TRUE(store.ok()) << store.message();
    auto list = (*store)->GetList(Repository::KEY_CHARACTOR);
    ASSERT_TRUE(list.ok());
    if (*list) ++converted;
    EXPECT_EQ(**(*store)->Get(Repository::KEY_CHARACTOR), text) << "round " << rounds;
    Install(std::move(*store));
    auto stored = Repository::GetCharactors();
    ASSERT_TRUE(stored.ok()) << stored.message();
    EXPECT_EQ(stored->size(), 400u);
    EXPECT_EQ(*Repository::GetRate("old-399"), 1899);
    Repository::Uninstall();
    store_.reset();
  }
  RecordProperty("rounds", rounds);
  RecordProperty("converted", converted);
  EXPECT_TRUE(CorruptCopies().empty());
}

TEST_F(SqliteReliabilityTest, ASecondGameProcessIsTurnedAwayClearly) {
  auto first = platform::SqlitePreferenceStore::Open(folder_);
  ASSERT_TRUE(first.ok()) << first.message();
  ASSERT_TRUE((*first)->Set("charactor", "{\"charactors\":[]}").ok());

  auto tryOpenInChild = [&]() -> int {
    const pid_t child = ::fork();
    if (child == 0) {
      auto second = platform::SqlitePreferenceStore::Open(folder_);
      if (second) _exit(0);
      _exit(second.message() == "another Doodle Brawl is using " + folder_.string() ? 10 : 11);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(tryOpenInChild(), 10);
  EXPECT_EQ(**(*first)->Get("charactor"), "{\"charactors\":[]}");

  first->reset();
  EXPECT_EQ(tryOpenInChild(), 0);  // free again once the first one closed
}

}  // namespace
}  // namespace doodle::store
