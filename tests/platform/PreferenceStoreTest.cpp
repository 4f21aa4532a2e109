#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/MemoryPreferenceStore.h"
#include "platform/SqlitePreferenceStore.h"

namespace doodle::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::filesystem::path FreshFolder(const char* name) {
  auto folder = std::filesystem::temp_directory_path() / ("doodle-prefs-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(folder);
  return folder;
}

// Both stores keep the same contract.
class PreferenceStoreContractTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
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
    store_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
  std::unique_ptr<PreferenceStore> store_;
};

TEST_P(PreferenceStoreContractTest, SetGetReplaceRemoveAndList) {
  EXPECT_FALSE(store_->Get("charactor")->has_value());
  ASSERT_TRUE(store_->Set("rate", "{\"rates\":[]}").ok());
  ASSERT_TRUE(store_->Set("charactor", "first").ok());
  ASSERT_TRUE(store_->Set("charactor", "").ok());  // empty text is a value, not absence
  const std::string unicode = "{\"name\":\"👄OTOKO男\",\"nul\":\"a\\u0000b\"}";
  ASSERT_TRUE(store_->Set("userinfo", unicode).ok());

  EXPECT_EQ(**store_->Get("charactor"), "");
  EXPECT_EQ(**store_->Get("userinfo"), unicode);
  EXPECT_THAT(*store_->Keys(), ElementsAre("charactor", "rate", "userinfo"));
  ASSERT_TRUE(store_->Remove("rate").ok());
  ASSERT_TRUE(store_->Remove("never-there").ok());
  EXPECT_FALSE(store_->Get("rate")->has_value());
  EXPECT_THAT(*store_->Keys(), ElementsAre("charactor", "userinfo"));
}

TEST_P(PreferenceStoreContractTest, ListsReadAsOneDocumentAndChangeOneEntryAtATime) {
  const ListShape shape{"{\"list\":[", "]}"};
  ASSERT_TRUE(store_->Set("list", "plain text first").ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"a", "1"}).ok());  // the plain text gives way
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"b", "2"}).ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"c", "3"}).ok());
  ASSERT_TRUE(store_->SetListEntry("list", shape, {"a", "\"one\""}).ok());  // replaced, and now last
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "b").ok());
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "never-there").ok());
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[3,\"one\"]}");
  EXPECT_EQ(*store_->ListSize("list"), 2u);
  EXPECT_EQ((*store_->ListEntryAt("list", 1))->id, "a");
  EXPECT_FALSE(store_->ListEntryAt("list", 2)->has_value());
  EXPECT_THAT(*store_->Keys(), ElementsAre("list"));

  const uint64_t before = store_->Revision("list");
  ASSERT_TRUE(store_->SetList("list", shape, {{"x", "[]"}, {"x", "{}"}}).ok());  // a repeated id: the last wins
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[{}]}");
  EXPECT_GT(store_->Revision("list"), before);
  ASSERT_TRUE(store_->RemoveListEntry("list", shape, "x").ok());
  EXPECT_EQ(**store_->Get("list"), "{\"list\":[]}");  // an empty list is still a document

  ASSERT_TRUE(store_->Set("list", "plain again").ok());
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
  std::mutex mutex;
  std::vector<std::string> reported;
  std::string expected = "[";
  for (int i = 0; i < 30; ++i) {
    const std::string id = "e" + std::to_string(i);
    // The second list shares each transaction, as a character and its rating do.
    store_->SetListEntriesLater(
        {{"list", shape, {id, "{\"n\":" + std::to_string(i) + "}"}}, {"other", shape, {id, "0"}}}, [&, id](Status s) {
          std::lock_guard lock(mutex);
          reported.push_back(s ? id : s.message());
        });
    expected += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + "}";
  }
  EXPECT_EQ(**store_->Get("list"), expected + "]");
  EXPECT_EQ(*store_->ListSize("other"), 30u);
  store_->Flush();
  std::lock_guard lock(mutex);
  ASSERT_EQ(reported.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(reported[static_cast<size_t>(i)], "e" + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContractTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST(SqlitePreferenceStoreTest, KeepsValuesAcrossReopeningInWalMode) {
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
  std::filesystem::remove_all(folder.parent_path().parent_path());
}

TEST(SqlitePreferenceStoreTest, ASecondOpenOfTheSameFolderIsRefusedByName) {
  const auto folder = FreshFolder("locked");
  auto first = SqlitePreferenceStore::Open(folder);
  ASSERT_TRUE(first.ok()) << first.message();
  auto second = SqlitePreferenceStore::Open(folder);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.message(), "another Doodle Brawl is using " + folder.string());
  first->reset();
  EXPECT_TRUE(SqlitePreferenceStore::Open(folder).ok());
  std::filesystem::remove_all(folder);
}

TEST(SqlitePreferenceStoreTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  const auto folder = FreshFolder("garbage");
  std::filesystem::create_directories(folder);
  const std::string garbage(4096, 'x');
  std::ofstream(folder / "prefs.sqlite3", std::ios::binary) << garbage;

  auto store = SqlitePreferenceStore::Open(folder);
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(store.message(), HasSubstr("prefs.sqlite3"));
  EXPECT_EQ(std::filesystem::file_size(folder / "prefs.sqlite3"), garbage.size());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace doodle::platform
