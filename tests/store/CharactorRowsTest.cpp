// The character and rate lists on disk, one row per entry, behind the same documents.
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <future>
#include <random>
#include <set>

#include "platform/SqlitePreferenceStore.h"
#include "store/LocalStore.h"
#include "store/Repository.h"
#include "store/RepositoryCharactor.h"
#include "store/StoreFixture.h"

namespace doodle::store {
namespace {

using ::testing::ElementsAre;
using testing::Ids;
using testing::MakeCharactor;

class CharactorRowsTest : public testing::StoreTest {
 protected:
  void TearDown() override {
    Repository::Uninstall();
    store_.reset();
    StoreTest::TearDown();
  }
  platform::SqlitePreferenceStore& Reopen() {
    Repository::Uninstall();
    store_.reset();
    auto opened = platform::SqlitePreferenceStore::Open(folder_);
    EXPECT_TRUE(opened.ok()) << opened.message();
    auto& sqlite = **opened;
    Install(std::move(*opened));
    return sqlite;
  }
  static std::string CharactorDocument(const std::vector<core::CharactorPtr>& list) {
    RepositoryCharactor doc;
    doc.charactors = list;
    return doc.ToJson();
  }
};

TEST_F(CharactorRowsTest, AStoreWrittenWholeIsConvertedOnceAndReadsBackByteForByte) {
  // What the store looked like before: each list one whole text.
  std::vector<core::CharactorPtr> list;
  RepositoryCharactor rates;
  for (const char* id : {"a", "bb", "ccc", "dddd"}) {
    list.push_back(MakeCharactor(id, std::string("名前") + id));
    rates.rates.emplace_back(id, 1400 + static_cast<int>(list.size()), 638'000'000'000'000'000);
  }
  list.back()->hissatsuwazaName.reset();
  list.back()->hissatsuwazaColor = 0.1f;
  const std::string whole = CharactorDocument(list);
  platform::SqlitePreferenceStore* sqlite = &Reopen();
  ASSERT_TRUE(sqlite->Set(Repository::KEY_CHARACTOR, whole).ok());
  ASSERT_TRUE(sqlite->Set(Repository::KEY_RATE, rates.ToJson()).ok());

  ASSERT_TRUE(Repository::ConvertToRows().ok());
  auto rows = sqlite->GetList(Repository::KEY_CHARACTOR);
  ASSERT_TRUE(rows.ok() && *rows);
  EXPECT_EQ((*rows)->size(), 4u);
  EXPECT_TRUE((*sqlite->GetList(Repository::KEY_RATE)).has_value());
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), whole);
  EXPECT_EQ(Stored(Repository::KEY_RATE), rates.ToJson());
  EXPECT_TRUE(CorruptCopies().empty());

  // After a restart the rows are counted without reading them, then changes touch single rows.
  sqlite = &Reopen();
  EXPECT_EQ(*Repository::CountCharactorsUpTo(100), 4u);
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("bb", "renamed")).ok());
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("new")).ok());
  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("a")).ok());
  const std::vector<core::CharactorPtr> expected = {list[2], list[3], MakeCharactor("bb", "renamed"),
                                                    MakeCharactor("new")};
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), CharactorDocument(expected));

  sqlite = &Reopen();
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("ccc", "dddd", "bb", "new"));
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), CharactorDocument(expected));
  EXPECT_EQ(*Repository::GetRate("bb"), 1402);
  EXPECT_EQ(*Repository::GetRate("new"), 1500);
  EXPECT_EQ(*Repository::GetRate("a"), 1500);  // went with its character
}

TEST_F(CharactorRowsTest, RemovingFromAnEmptyStoreLeavesTheEmptyDocumentsAsBefore) {
  Reopen();
  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("ghost")).ok());
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), CharactorDocument({}));
  EXPECT_EQ(Stored(Repository::KEY_RATE), RepositoryCharactor{}.ToJson());
  EXPECT_EQ(*Repository::CountCharactorsUpTo(100), 0u);
}

TEST_F(CharactorRowsTest, ADamagedRowIsKeptAsideAndTheOthersStay) {
  auto& sqlite = Reopen();
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("b")).ok());
  ASSERT_TRUE(sqlite
                  .SetListEntry(Repository::KEY_CHARACTOR,
                                {RepositoryCharactor::kCharactorsPrefix, RepositoryCharactor::kCharactorsSuffix},
                                {"c", "{\"id\":\"c\",\"base64"})
                  .ok());
  Reopen();
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("a", "b"));
  ASSERT_EQ(CorruptCopies().size(), 1u);
  EXPECT_EQ(Stored(Repository::KEY_CHARACTOR), CharactorDocument({MakeCharactor("a"), MakeCharactor("b")}));
}

// The title asks only "fewer than two?" and for one random picture: both answer alike whether the
// list is loaded or still on disk.
TEST_F(CharactorRowsTest, CountingUpToALimitAndDrawingOneFollowTheStoredCharacters) {
  std::mt19937 random(3);
  const platform::PreferenceStore::Draw draw = [&](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(random);
  };
  Reopen();
  const std::vector<std::string> ids = {"a", "bb", "ccc", "dddd", "eeeee"};
  for (size_t stored = 0; stored <= ids.size(); ++stored) {
    SCOPED_TRACE(std::to_string(stored) + " stored");
    if (stored > 0) {
      ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor(ids[stored - 1])).ok());
    }
    for (bool loaded : {false, true}) {
      Reopen();
      if (loaded) {
        ASSERT_TRUE(Repository::WarmUp().ok());
      }
      EXPECT_EQ(*Repository::CountCharactorsUpTo(2), std::min<size_t>(stored, 2));
      EXPECT_EQ(*Repository::CountCharactorsUpTo(100), stored);
      std::set<std::string> drawn;
      for (int i = 0; i < 60; ++i) {
        auto c = Repository::GetRandomCharactor(draw);
        ASSERT_TRUE(c.ok()) << c.message();
        if (stored == 0) {
          EXPECT_EQ(*c, nullptr);
          break;
        }
        ASSERT_TRUE(*c);
        EXPECT_EQ((*c)->base64image, MakeCharactor((*c)->id)->base64image);
        drawn.insert((*c)->id);
      }
      EXPECT_EQ(drawn, std::set<std::string>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(stored)));
    }
  }
  ASSERT_TRUE(Repository::RemoveCharactor(MakeCharactor("ccc")).ok());
  Reopen();
  for (int i = 0; i < 60; ++i) EXPECT_NE((*Repository::GetRandomCharactor(draw))->id, "ccc");
  EXPECT_EQ(*Repository::CountCharactorsUpTo(10), 4u);
}

TEST_F(CharactorRowsTest, ADamagedRowDrawnAtRandomIsKeptAsideAndAGoodOneComesInstead) {
  auto& sqlite = Reopen();
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("a")).ok());
  ASSERT_TRUE(sqlite
                  .SetListEntry(Repository::KEY_CHARACTOR,
                                {RepositoryCharactor::kCharactorsPrefix, RepositoryCharactor::kCharactorsSuffix},
                                {"c", "{\"id\":\"c\",\"base64"})
                  .ok());
  Reopen();
  // Always the last row: the damaged one.
  auto drawn = Repository::GetRandomCharactor([](uint32_t bound) { return bound - 1; });
  ASSERT_TRUE(drawn.ok() && *drawn) << drawn.message();
  EXPECT_EQ((*drawn)->id, "a");
  EXPECT_EQ(CorruptCopies().size(), 1u);
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("a"));
}

// Finishing a drawing hands the write to the store's writer: reads see the character at once, the
// outcome comes back through the caller's queue, and a write the disk refused is taken back.
TEST_F(CharactorRowsTest, AMergeHandedToTheWriterIsReadAtOnceAndAFailedOneIsTakenBack) {
  Reopen();
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("kept")).ok());
  // The disk refuses some rows from now on, as a full disk would.
  Repository::Uninstall();
  store_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ / platform::SqlitePreferenceStore::kDatabaseFile).c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON list_entries WHEN NEW.id LIKE 'refused%'"
                         " BEGIN SELECT RAISE(ABORT, 'no room left on the disk'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto& sqlite = Reopen();
  // The writer waits in the report of a write of its own until the reads below are done, so it
  // cannot land (or take back) anything before them.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Let go on every way out, a failed assertion too: closing the store waits for its writer.
  std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)> hold(&release, [](auto* p) { p->set_value(); });
  sqlite.SetListEntriesLater({{"hold", {"[", "]"}, {"hold", "0"}}}, [released](Status) { released.wait(); });

  auto queue = std::make_shared<engine::MainThreadQueue>();
  std::vector<std::string> outcomes;
  auto merge = [&](const char* id) {
    return Repository::MergeCharactor(MakeCharactor(id), queue, [&outcomes, id](Status s) {
      outcomes.push_back(std::string(id) + (s ? ": ok" : ": failed"));
    });
  };
  ASSERT_TRUE(merge("new").ok());
  ASSERT_TRUE(merge("refused").ok());
  ASSERT_TRUE(merge("after").ok());
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("kept", "new", "refused", "after"));
  EXPECT_TRUE(outcomes.empty()) << "outcomes wait for the caller's frame";
  hold.reset();
  sqlite.Flush();
  queue->Drain();
  EXPECT_THAT(outcomes, ElementsAre("new: ok", "refused: failed", "after: ok"));
  EXPECT_TRUE(log_.Contains("refused was not stored"));
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("kept", "new", "after"));
  EXPECT_EQ(*Repository::GetRate("after"), Repository::DefaultRate);
  EXPECT_THAT(Stored(Repository::KEY_RATE), ::testing::Not(::testing::HasSubstr("refused")));

  // A queue that is gone by then only misses the outcome.
  ASSERT_TRUE(Repository::MergeCharactor(MakeCharactor("unheard"), std::weak_ptr<engine::MainThreadQueue>(), nullptr));
  Reopen();
  EXPECT_THAT(Ids(*Repository::GetCharactors()), ElementsAre("kept", "new", "after", "unheard"));
  EXPECT_TRUE(CorruptCopies().empty());
}

// The list is kept in memory; what callers do to the records they get must not reach it, those of
// the read that loads the list from disk included.
TEST_F(CharactorRowsTest, RecordsHandedOutAndMergedAreNotTheCachedOnes) {
  Reopen();
  auto merged = MakeCharactor("a");
  ASSERT_TRUE(Repository::MergeCharactor(merged).ok());
  merged->hitPoint = 1;
  auto read = *Repository::GetCharactors();
  read[0]->name = "changed";
  (*Repository::GetCharactor("a"))->attackPoint = 7;

  auto again = *Repository::GetCharactor("a");
  EXPECT_EQ(again->hitPoint, 900);
  EXPECT_EQ(again->name, "らくがき");
  EXPECT_EQ(again->attackPoint, 120);
  EXPECT_NE(again, read[0]);

  Reopen();
  auto loading = *Repository::GetCharactors();
  ASSERT_EQ(loading.size(), 1u);
  loading[0]->name = "changed";
  loading[0]->hitPoint = 1;
  auto later = *Repository::GetCharactors();
  EXPECT_EQ(later[0]->name, "らくがき");
  EXPECT_EQ(later[0]->hitPoint, 900);
  EXPECT_NE(later[0], loading[0]);
}

}  // namespace
}  // namespace doodle::store
