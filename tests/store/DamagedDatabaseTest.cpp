// A prefs.sqlite3 that is no longer a readable database: kept aside whole, never deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/MemoryPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/DocumentStore.h"
#include "store/LocalStore.h"
#include "store/StoreFixture.h"

namespace doodle::store {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedDatabaseTest : public testing::StoreTest {
 public:
  void TearDown() override {
    LocalStore::Stop();
    StoreTest::TearDown();
  }
  fs::path Db() const { return folder_ / platform::SqlitePreferenceStore::kDatabaseFile; }
  // A real store with a few documents, closed again.
  void MakeStore() {
    auto store = platform::SqlitePreferenceStore::Open(folder_);
    ASSERT_TRUE(store.ok()) << store.message();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE((*store)->Set("key" + std::to_string(i), std::string(3000, 'a' + i % 26)));
  }
};

TEST_F(DamagedDatabaseTest, EachKindOfDamageIsKeptAsideWithItsWalAndTheGameStartsFresh) {
  struct Case {
    const char* name;
    std::function<void(DamagedDatabaseTest&)> damage;
    // SQLite itself resets a WAL that does not belong to the file it opened; a file refused before
    // opening keeps its WAL as it was.
    bool walKept;
    // A WAL left over says the last close was not clean; without one only the header is checked.
    bool wal = true;
  };
  const Case cases[] = {
      {"random bytes", [](DamagedDatabaseTest& t) { WriteFile(t.Db(), std::string(8192, '\x5a')); }, true},
      {"truncated",
       [](DamagedDatabaseTest& t) {
         t.MakeStore();
         fs::resize_file(t.Db(), fs::file_size(t.Db()) / 2 + 100);
       },
       false},
      {"a bare header", [](DamagedDatabaseTest& t) { WriteFile(t.Db(), std::string("SQLite format 3\0", 16)); }, true},
      {"a malformed page",
       [](DamagedDatabaseTest& t) {
         t.MakeStore();
         std::string bytes = ReadFile(t.Db());
         for (size_t i = 4096 + 8; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = '\xff';
         WriteFile(t.Db(), bytes);
       },
       false},
      {"truncated after a clean close",
       [](DamagedDatabaseTest& t) {
         t.MakeStore();
         fs::resize_file(t.Db(), fs::file_size(t.Db()) - 4096);
       },
       true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    k.damage(*this);
    if (k.wal) WriteFile(folder_ / "prefs.sqlite3-wal", "wal bytes");
    const std::string damaged = ReadFile(Db());

    bool isDamaged = false;
    auto refused = platform::SqlitePreferenceStore::Open(folder_, &isDamaged);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(isDamaged) << refused.message();
    EXPECT_EQ(ReadFile(Db()), damaged) << "opening alone moves nothing";

    auto started = LocalStore::StartKeepingDamagedAside(folder_, clock_);
    ASSERT_TRUE(started.ok()) << started.message();
    ASSERT_TRUE(started->has_value()) << "the player is told";
    auto copies = CorruptCopies();
    const bool walCopied = k.wal && k.walKept;
    ASSERT_EQ(copies.size(), walCopied ? 2u : 1u);
    std::sort(copies.begin(), copies.end());
    EXPECT_THAT(**started, HasSubstr(copies[0].string()));
    EXPECT_EQ(ReadFile(copies[0]), damaged) << "kept byte for byte";
    if (walCopied) {
      EXPECT_EQ(copies[1].filename().string(), copies[0].filename().string() + "-wal");
      EXPECT_EQ(ReadFile(copies[1]), "wal bytes");
    }
    auto characters = Repository::GetCharactors();
    ASSERT_TRUE(characters.ok()) << characters.message();
    EXPECT_TRUE(characters->empty());
    EXPECT_TRUE(Repository::MergeCharactor(testing::MakeCharactor("fresh")).ok());
    LocalStore::Stop();
  }
}

TEST_F(DamagedDatabaseTest, AHealthyOrLockedStoreIsNeverMoved) {
  MakeStore();
  auto started = LocalStore::StartKeepingDamagedAside(folder_, clock_);
  ASSERT_TRUE(started.ok()) << started.message();
  EXPECT_FALSE(started->has_value());
  bool damaged = true;
  auto second = platform::SqlitePreferenceStore::Open(folder_, &damaged);
  ASSERT_FALSE(second.ok());
  EXPECT_FALSE(damaged) << "another game holding the folder is not damage";
  EXPECT_TRUE(CorruptCopies().empty());
}

// A disk that takes only part of a copy: the partial copy goes, the damaged text stays where it
// was, and later reads do not try (and fail, and log) again.
TEST_F(DamagedDatabaseTest, AKeepAsideThatCannotBeWrittenWholeLeavesNoPartialCopy) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::Log::SetEnabled(false);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};  // files may grow to 1000 bytes: the copy of 20 KB fails part way
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(9);
    platform::MemoryPreferenceStore prefs;
    const std::string damaged = "{" + std::string(20000, 'z');
    if (!prefs.Set("charactor", damaged)) _exit(8);
    engine::TestClock clock;
    DocumentStore documents(prefs, clock, folder_);
    if (documents.Read("charactor").ok()) _exit(2);
    std::error_code ec;
    if (std::filesystem::exists(folder_ / "corrupt", ec) && !std::filesystem::is_empty(folder_ / "corrupt", ec))
      _exit(3);
    auto again = documents.Read("charactor");
    if (again.ok() || again.message().find("earlier") == std::string::npos) _exit(4);
    auto stored = prefs.Get("charactor");
    if (!stored || !*stored || **stored != damaged) _exit(5);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: read succeeded, 3: a partial copy stayed, 4: tried again, 5: text changed";
}

}  // namespace
}  // namespace doodle::store
