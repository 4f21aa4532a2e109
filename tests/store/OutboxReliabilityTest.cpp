// The outbox of online writes under a game process that is killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <random>
#include <set>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "platform/Guid.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/RemoteOutbox.h"
#include "store/RemoteRepository.h"
#include "store/ReportedLines.h"
#include "store/StoreFixture.h"
#include "store/sqlite/SqliteRealtimeDatabase.h"

namespace doodle::store {
namespace {

// The child: upload characters forever, reporting each id once MergeCharactorToRemote returned,
// and running the acknowledgements now and then as the frame loop would.
[[noreturn]] void UploadUntilKilled(const std::filesystem::path& folder, int writeFd) {
  engine::Log::SetEnabled(false);
  auto prefs = platform::SqlitePreferenceStore::Open(folder);
  auto online = sqlite::SqliteRealtimeDatabase::Open({folder / "online.sqlite3", 2});
  if (!prefs || !online) _exit(2);
  auto mainThread = std::make_shared<engine::MainThreadQueue>();
  std::shared_ptr<RealtimeDatabase> database = std::move(*online);
  auto repository = RemoteRepository::Create({database, mainThread, std::move(*prefs), [](auto&) {}, [](auto&) {}});
  repository->RetryOutbox();
  for (int i = 0; i < 100000; ++i) {
    const std::string id = platform::NewGuid();
    repository->MergeCharactorToRemote(*testing::MakeCharactor(id));
    const std::string line = id + "\n";
    // Reported only after the merge returned. A kill between the two leaves a stored id the parent
    // never asks about; the other way round, an id never stored would count as lost.
    if (::write(writeFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    // Draining on every third upload leaves acknowledgements pending at many of the kills.
    if (i % 3 == 0) mainThread->Drain();
  }
  // The parent expects death by signal, so even this exit fails the test.
  _exit(0);
}

bool OnServer(RealtimeDatabase& database, const std::string& id) {
  std::promise<bool> found;
  // The callback writes to a local promise, so the function must wait for it before returning. A
  // failed read counts as not found.
  database.Get(*DatabasePath::Of({"charactors", id}),
               [&](Result<std::optional<std::string>> r) { found.set_value(r && r->has_value()); });
  return found.get_future().get();
}

class OutboxReliabilityTest : public testing::StoreTest {};

TEST_F(OutboxReliabilityTest, AnUploaderKilledAtAnyMomentLosesNoWrite) {
  std::mt19937 random(77);
  std::set<std::string> reported;
  // At least five rounds however slow the machine, more while time allows.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int rounds = 0, waiting = 0;
  for (; rounds < 30 && (rounds < 5 || std::chrono::steady_clock::now() < deadline); ++rounds) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      // Does not return, so the child never runs the parent's half of the loop.
      UploadUntilKilled(folder_, fds[1]);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 80)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the uploader stopped by itself with " << WEXITSTATUS(status);
    // The pipe still holds what the child wrote before it died. Had it filled up, the child would
    // merely have waited in write until the kill.
    auto lines = ReadReportedLines(fds[0]);
    ::close(fds[0]);
    // Ids add up over the rounds, so one still waiting in an early round is checked again after it
    // has left the outbox.
    reported.insert(lines.begin(), lines.end());

    std::set<std::string> kept;
    {
      // The block closes the store again before the next child starts, as a folder already held by
      // one store refuses a second.
      auto prefs = platform::SqlitePreferenceStore::Open(folder_);
      ASSERT_TRUE(prefs.ok()) << prefs.message();
      for (const auto& entry : RemoteOutbox(std::move(*prefs)).Entries()) kept.insert(entry.path);
    }
    auto online = sqlite::SqliteRealtimeDatabase::Open({folder_ / "online.sqlite3", 1});
    ASSERT_TRUE(online.ok()) << online.message();
    for (const auto& id : reported)
      if (!kept.count("charactors/" + id)) {
        // A write may be in the outbox, on the server or in both; only being in neither is a loss.
        ASSERT_TRUE(OnServer(**online, id)) << id << " was lost in round " << rounds;
      }
    waiting = static_cast<int>(kept.size());
  }
  RecordProperty("rounds", rounds);
  RecordProperty("waiting", waiting);
  // Without a single reported id the checks above would pass having checked nothing.
  EXPECT_GT(reported.size(), 0u);
}

}  // namespace
}  // namespace doodle::store
