/*
 * Runs one set of contract tests against both the in-memory and the SQLite preference store, then
 * tests what only the SQLite store has: files, a lock on its folder and a clean close. A key holds
 * either plain text or a list, whose entries are stored one by one and read back as a single
 * document between the two ends of a ListShape. Writing one kind over the other replaces it.
 * Writes handed over for later must be readable at once, while their reports need only have
 * arrived after Flush.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "platform/MemoryPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace doodle::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The process id and the name keep parallel runs and tests apart. Leftovers are deleted, but the
// folder itself is not created, so whoever uses the path must create it.
std::filesystem::path FreshFolder(const char* name) {
  auto folder = std::filesystem::temp_directory_path() / ("doodle-prefs-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(folder);
  return folder;
}

// Both stores keep the same contract.
class PreferenceStoreContractTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // A true parameter means the SQLite store and false the one in memory, which never touches the
    // folder.
    folder_ = FreshFolder(GetParam() ? "contract-sqlite" : "contract-memory");
    if (GetParam()) {
      auto opened = SqlitePreferenceStore::Open(folder_);
      ASSERT_TRUE(opened.ok()) << opened.message();
      store_ = std::move(*opened);
    } else {
      store_ = std::make_unique<MemoryPreferenceStore>();
    }
  }
  void TearDown() override {
    // The store goes first, so that the database is closed before its files are deleted.
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::unique_ptr<PreferenceStore> store_;
};

TEST_P(PreferenceStoreContractTest, SetGetReplaceRemoveAndList) {
  // Get wraps an optional in a result: the outer layer tells whether the read worked, the inner
  // one whether the key has a value. Hence the double dereference in the checks below.
  EXPECT_FALSE(store_->Get("charactor")->has_value());
  ASSERT_TRUE(store_->Set("rate", "{\"rates\":[]}").ok());
  ASSERT_TRUE(store_->Set("charactor", "first").ok());
  ASSERT_TRUE(store_->Set("charactor", "").ok());  // empty text is a value, not absence
  const std::string unicode = "{\"name\":\"👄OTOKO男\",\"nul\":\"a\\u0000b\"}";
  ASSERT_TRUE(store_->Set("userinfo", unicode).ok());

  EXPECT_EQ(**store_->Get("charactor"), "");
  EXPECT_EQ(**store_->Get("userinfo"), unicode);
  // Keys come back sorted, not in the order of writing: "rate" was set first.
  EXPECT_THAT(*store_->Keys(), ElementsAre("charactor", "rate", "userinfo"));
  ASSERT_TRUE(store_->Remove("rate").ok());
  // Removing a key that was never there counts as success.
  ASSERT_TRUE(store_->Remove("never-there").ok());
  EXPECT_FALSE(store_->Get("rate")->has_value());
  EXPECT_THAT(*store_->Keys(), ElementsAre("charactor", "userinfo"));
}

TEST_P(PreferenceStoreContractTest, ListsReadAsOneDocumentAndChangeOneEntryAtATime) {
  // The two texts go before and after the entries, which are joined with commas when the key is
  // read.
  const ListShape shape{"{\"list\":[", "]}"};
  ASSERT_TRUE(store_->Set("list", "plain text first").ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"a", "1"}).ok());  // the plain text gives way
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"b", "2"}).ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"c", "3"}).ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"a", "\"one\""}).ok());  // replaced, and now last
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "b").ok());
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "never-there").ok());
  // After a, b and c the entries are 1, 2, 3. Writing "a" again moves it to the end, and removing
  // "b" leaves 3 and "one".
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[3,\"one\"]}");
  EXPECT_EQ(*store_->ListSize("list"), 2u);
  // Positions count from 0 in list order, so the rewritten "a" is at 1. A position past the end
  // gives an empty optional, not an error.
  EXPECT_EQ((*store_->ListEntryAt("list", 1))->id, "a");
  EXPECT_FALSE(store_->ListEntryAt("list", 2)->has_value());
  EXPECT_THAT(*store_->Keys(), ElementsAre("list"));

  // The revision has to rise with a change to the key, so it is taken before the list is replaced.
  const uint64_t before = store_->Revision("list");
  ASSERT_TRUE(store_->SetList("list", shape, {{"x", "[]"}, {"x", "{}"}}).ok());  // a repeated id: the last wins
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[{}]}");
  EXPECT_GT(store_->Revision("list"), before);
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "x").ok());
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[]}");  // an empty list is still a document

  ASSERT_TRUE(store_->Set("list", "plain again").ok());
  // Plain text drops the list: the key has no entries any more, although it still has a value.
  EXPECT_FALSE(store_->GetList("list")->has_value());
  EXPECT_EQ(*store_->ListSize("list"), 0u);
  EXPECT_EQ(**store_->Get("list"), "plain again");
  ASSERT_TRUE(store_->SetListEntry("gone", shape, {"a", "1"}).ok());
  ASSERT_TRUE(store_->Remove("gone").ok());
  EXPECT_FALSE(store_->Get("gone")->has_value());
  EXPECT_THAT(*store_->Keys(), ElementsAre("list"));
}

// Writes handed over for later read back at once, in order, and each reports once.
TEST_P(PreferenceStoreContractTest, WritesHandedOverLaterAreReadAtOnceAndReportOnceInOrder) {
  const ListShape shape{"[", "]"};
  // The mutex guards the reports because a store may call back from another thread.
  std::mutex mutex;
  std::vector<std::string> reported;
  std::string expected = "[";
  for (int i = 0; i < 30; ++i) {
    // The callback copies the id, as it may run after this round of the loop has ended. It holds
    // the mutex and the vector by reference, so both must outlive the last report.
    const std::string id = "e" + std::to_string(i);
    // The second list shares each transaction, as a character and its rating do.
    store_->SetListEntriesLater(
        {{"list", shape, {id, "{\"n\":" + std::to_string(i) + "}"}}, {"other", shape, {id, "0"}}}, [&, id](Status s) {
          std::lock_guard lock(mutex);
          reported.push_back(s ? id : s.message());
        });
    expected += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + "}";
  }
  // Read before Flush on purpose: writes that are still queued must already show.
  EXPECT_EQ(**store_->Get("list"), expected + "]");
  EXPECT_EQ(*store_->ListSize("other"), 30u);
  // Every report must have been made when Flush returns; the count below relies on it.
  store_->Flush();
  std::lock_guard lock(mutex);
  ASSERT_EQ(reported.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(reported[static_cast<size_t>(i)], "e" + std::to_string(i));
}

TEST_P(PreferenceStoreContractTest, CountingUpToALimitAnswersMinOfSizeAndLimit) {
  const ListShape shape{"[", "]"};
  // This text looks like an array but was not stored as a list, so it counts as 0 entries.
  ASSERT_TRUE(store_->Set("plain", "[1,2,3]").ok());
  EXPECT_EQ(*store_->ListSizeUpTo("plain", 2), 0u);
  EXPECT_EQ(*store_->ListSizeUpTo("absent", 2), 0u);
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "none").ok());  // an empty list
  // Each step asks both before and after the exact size is known, which a store may keep.
  const size_t limits[] = {0, 1, 2, 100};
  for (size_t size = 0; size <= 5; ++size) {
    if (size > 0) {
      ASSERT_TRUE(store_->SetListEntry("list", shape, {"e" + std::to_string(size), "0"}).ok());
    }
    // With 3 entries the limits 0, 1, 2 and 100 must give 0, 1, 2 and 3.
    for (size_t limit : limits) EXPECT_EQ(*store_->ListSizeUpTo("list", limit), std::min(size, limit)) << size;
    EXPECT_EQ(*store_->ListSize("list"), size);
    for (size_t limit : limits) EXPECT_EQ(*store_->ListSizeUpTo("list", limit), std::min(size, limit)) << size;
  }
  // Five entries less three leaves e4 and e5, exactly the limit of 2. One more removal must bring
  // the answer below the limit, so a count kept from earlier cannot be returned.
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "e1").ok());
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "e2").ok());
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "e3").ok());
  EXPECT_EQ(*store_->ListSizeUpTo("list", 2), 2u);
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "e4").ok());
  EXPECT_EQ(*store_->ListSizeUpTo("list", 2), 1u);
}

// Entries replaced, removed and written between another list's leave holes among a list's rows:
// every stored entry is still drawn about as often as any other, and a removed one never. The wide
// hole is a list spread so thin over the rows that drawing gives up on most picks.
TEST_P(PreferenceStoreContractTest, ARandomEntryIsAnyStoredOneAsOftenAsTheOthersAndNeverARemovedOne) {
  const ListShape shape{"[", "]"};
  // The fixed seed makes the draws repeat from run to run, so the frequency check below does not
  // fail by chance now and then.
  std::mt19937 random(7);
  // Gives a number from 0 to bound - 1. The bound must be at least 1: for 0 the subtraction would
  // wrap to the largest 32-bit value.
  const PreferenceStore::Draw draw = [&](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
  };
  EXPECT_FALSE(store_->RandomListEntry("list", draw)->has_value());
  ASSERT_TRUE(store_->Set("plain", "[1]").ok());
  EXPECT_FALSE(store_->RandomListEntry("plain", draw)->has_value());

  // The number is how many filler entries are written between "first" and the others, and then
  // removed again.
  for (int hole : {0, 20, 3000}) {
    SCOPED_TRACE("hole " + std::to_string(hole));
    // Each round starts from a list that exists but is empty, so entries of the round before
    // cannot be drawn.
    ASSERT_TRUE(store_->Remove("list").ok());
    ASSERT_TRUE(store_->RemoveListEntry("list", shape, "none").ok());
    EXPECT_FALSE(store_->RandomListEntry("list", draw)->has_value()) << "an empty list";
    ASSERT_TRUE(store_->SetListEntry("list", shape, {"first", "1"}).ok());
    std::vector<ListEntry> filler;
    for (int i = 0; i < hole; ++i) filler.push_back({"f" + std::to_string(i), "0"});
    ASSERT_TRUE(store_->SetList("filler", shape, filler).ok());
    // The writes take turns between two lists, so the rows of "list" do not lie next to each other
    // even without filler.
    for (const char* id : {"a", "b", "c", "d", "e"}) {
      ASSERT_TRUE(store_->SetListEntry("list", shape, {id, std::string("\"") + id + "\""}).ok());
      ASSERT_TRUE(store_->SetListEntry("other", shape, {id, "0"}).ok());
    }
    ASSERT_TRUE(store_->Remove("filler").ok());
    // The rewritten "b" must be drawn with its new text and no more often than before. With "c"
    // removed, six entries remain: first, a, d, e, b and last.
    ASSERT_TRUE(store_->SetListEntry("list", shape, {"b", "\"b again\""}).ok());
    ASSERT_TRUE(store_->RemoveListEntry("list", shape, "c").ok());
    ASSERT_TRUE(store_->SetListEntry("other", shape, {"z", "0"}).ok());
    ASSERT_TRUE(store_->SetListEntry("list", shape, {"last", "2"}).ok());

    std::map<std::string, int> drawn;
    constexpr int kDraws = 3000;
    for (int i = 0; i < kDraws; ++i) {
      auto entry = store_->RandomListEntry("list", draw);
      ASSERT_TRUE(entry.ok() && *entry) << entry.message();
      if ((*entry)->id == "b") {
        EXPECT_EQ((*entry)->text, "\"b again\"");
      }
      ++drawn[(*entry)->id];
    }
    // Six different ids means that no stored entry is out of reach; the loop below then rules out
    // "c".
    ASSERT_THAT(drawn, ::testing::SizeIs(6));
    for (const auto& [id, times] : drawn) {
      EXPECT_THAT(id, ::testing::AnyOf("first", "a", "b", "d", "e", "last"));
      // Each entry is expected 500 times, give or take 100. The standard deviation is about 20
      // draws, so an even draw stays well inside while a clear bias does not.
      EXPECT_NEAR(times, kDraws / 6, kDraws / 6 / 5) << id;
    }
  }
}

// The name function gives the two runs readable names in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContractTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqlitePreferenceStoreTest, KeepsValuesAcrossReopeningInWalMode) {
  // None of these folders exists yet, so Open has to create the whole path.
  const auto folder = FreshFolder("reopen") / "nested" / "data";
  {
    auto store = SqlitePreferenceStore::Open(folder);
    ASSERT_TRUE(store.ok()) << store.message();
    ASSERT_TRUE((*store)->Set("charactor", "kept").ok());
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.sqlite3-wal"));
    // Still queued when the store closes: closing lands it first.
    (*store)->SetListEntriesLater({{"list", {"[", "]"}, {"a", "1"}}}, nullptr);
  }
  // The next start checks every page only when the WAL is left over.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.sqlite3-wal")) << "a clean close leaves no WAL";
  auto store = SqlitePreferenceStore::Open(folder);
  ASSERT_TRUE(store.ok()) << store.message();
  EXPECT_EQ(**(*store)->Get("charactor"), "kept");
  EXPECT_EQ(**(*store)->Get("list"), "[1]");
  // Two steps up from "nested/data" is the folder that FreshFolder named, so the whole tree goes.
  std::filesystem::remove_all(folder.parent_path().parent_path());
}

TEST(SqlitePreferenceStoreTest, ASecondOpenOfTheSameFolderIsRefusedByName) {
  const auto folder = FreshFolder("locked");
  auto first = SqlitePreferenceStore::Open(folder);
  ASSERT_TRUE(first.ok()) << first.message();
  // Both opens happen in one process, so the lock must also hold between two stores of the same
  // program.
  auto second = SqlitePreferenceStore::Open(folder);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "another Doodle Brawl is using " + folder.string());
  // Destroying the first store must release the lock, so the folder can be opened again.
  first->reset();
  // The store opened here is a temporary that closes at the end of the statement, before the
  // folder is deleted.
  EXPECT_TRUE(SqlitePreferenceStore::Open(folder).ok());
  std::filesystem::remove_all(folder);
}

TEST(SqlitePreferenceStoreTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  const auto folder = FreshFolder("garbage");
  std::filesystem::create_directories(folder);
  const std::string garbage(4096, 'x');
  // The stream is a temporary too: it is flushed and closed at the end of this statement, so Open
  // finds the full 4096 bytes.
  std::ofstream(folder / "prefs.sqlite3", std::ios::binary) << garbage;

  auto store = SqlitePreferenceStore::Open(folder);
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(store.message(), HasSubstr("prefs.sqlite3"));
  EXPECT_EQ(std::filesystem::file_size(folder / "prefs.sqlite3"), garbage.size());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace doodle::platform
