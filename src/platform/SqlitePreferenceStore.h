#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace doodle::platform {

// prefs.sqlite3 in the data folder: one table key → text, WAL, synchronous FULL, each write its own
// transaction. Lists are kept one row per entry, so changing one character writes one row. An
// exclusive prefs.lock keeps a second game process out instead of letting two processes interleave
// read-modify-write cycles of the same documents. Writes handed over for later land on one writer
// thread of its own, joined when the store closes (after landing everything handed over).
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  static constexpr const char* kDatabaseFile = "prefs.sqlite3";
  static constexpr const char* kLockFile = "prefs.lock";
  // Left by a clean close and taken away by the next open.
  static constexpr const char* kClosedFile = "prefs.closed";

  // Creates the folder when missing. Fails with "another Doodle Brawl is using DIR" when locked.
  // A file that is not a readable database (random bytes, truncated, "malformed") sets *damaged.
  // Every page is checked only after a close that was not clean (a kill, a crash, an open that
  // failed, a WAL left over); after a clean one the header is enough, which keeps a large store's
  // start fast.
  static Result<std::unique_ptr<SqlitePreferenceStore>> Open(const std::filesystem::path& folder,
                                                             bool* damaged = nullptr);
  // Moves a damaged database, with its WAL and shared-memory files, to
  // folder/corrupt/prefs-<stamp>.sqlite3[-wal|-shm] (never replacing an older copy); gives the
  // database's new path. Nothing is deleted.
  static Result<std::filesystem::path> KeepAside(const std::filesystem::path& folder, std::string_view stamp);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  Result<std::optional<std::string>> Get(std::string_view key) override;
  Status Set(std::string_view key, std::string_view text) override;
  Status Remove(std::string_view key) override;
  Result<std::vector<std::string>> Keys() override;

  uint64_t Revision(std::string_view key) override;
  bool KeepsLists() const override { return true; }
  Result<bool> HoldsList(std::string_view key) override;
  Result<std::optional<std::vector<ListEntry>>> GetList(std::string_view key) override;
  Status VisitList(std::string_view key, const EntryVisitor& each) override;
  Status SetList(std::string_view key, ListShape shape, const std::vector<ListEntry>& entries) override;
  Status SetListEntry(std::string_view key, ListShape shape, const ListEntry& entry) override;
  Status SetListEntries(const std::vector<ListWrite>& writes) override;
  void SetListEntriesLater(std::vector<ListWrite> writes, WriteDone done) override;
  void Flush() override;
  Status RemoveListEntry(std::string_view key, ListShape shape, std::string_view id) override;
  Result<size_t> ListSize(std::string_view key) override;
  Result<std::optional<ListEntry>> ListEntryAt(std::string_view key, size_t index) override;
  Result<size_t> ListSizeUpTo(std::string_view key, size_t limit) override;
  Result<std::optional<ListEntry>> RandomListEntry(std::string_view key, const Draw& draw) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  SqlitePreferenceStore() = default;
  Status Prepare();
  Status Check();
  Error SqlError(std::string_view what) const;
  // Runs `body` inside BEGIN IMMEDIATE … COMMIT, rolled back when it fails. Caller holds mutex_.
  template <class Body>
  Status InTransaction(std::string_view what, Body body);
  // Caller holds mutex_ and an open transaction.
  Status ClearKey(std::string_view key, std::string_view what);
  Status EnsureList(std::string_view key, ListShape shape, std::string_view what);
  Result<bool> IsList(std::string_view key);
  Result<std::optional<std::string>> GetJoinedList(std::string_view key);
  Status WriteEntries(const std::vector<ListWrite>& writes, std::string_view what);
  // After every write that reached the database, failed or not.
  void Changed(std::string_view key);
  // Before touching the database: a read waits for the pending writes of its key, a write for all.
  void WaitFor(std::string_view key);
  void WaitForAll();
  void WriterLoop();

  std::filesystem::path folder_;
  int lockFd_ = -1;
  bool opened_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;
  // A list lives in two tables: its wrapping text, and its entries in insertion order.
  sqlite3_stmt* listShape_ = nullptr;
  sqlite3_stmt* listEntries_ = nullptr;
  sqlite3_stmt* listEnsure_ = nullptr;
  sqlite3_stmt* listDrop_ = nullptr;
  sqlite3_stmt* listDropEntries_ = nullptr;
  sqlite3_stmt* entryRemove_ = nullptr;
  sqlite3_stmt* entryAdd_ = nullptr;
  sqlite3_stmt* entryCount_ = nullptr;
  sqlite3_stmt* entryAt_ = nullptr;
  sqlite3_stmt* entryCountUpTo_ = nullptr;
  sqlite3_stmt* entrySeqs_ = nullptr;
  sqlite3_stmt* entryBySeq_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::mutex mutex_;                                                        // the connection
  std::map<std::string, std::pair<uint64_t, size_t>, std::less<>> counts_;  // by revision
  std::mutex revisionMutex_;
  std::map<std::string, uint64_t, std::less<>> revisions_;

  struct OwnedWrite {
    std::string key, prefix, suffix;
    ListEntry entry;
  };
  struct LaterWrite {
    std::vector<OwnedWrite> writes;
    WriteDone done;
  };
  std::mutex pendingMutex_;
  std::condition_variable wake_;    // the writer: work, or closing
  std::condition_variable landed_;  // waiters: a pending write landed or failed
  std::deque<LaterWrite> queue_;
  std::map<std::string, int, std::less<>> pendingKeys_;
  size_t pending_ = 0;  // queued and in flight
  bool closing_ = false;
  std::thread writer_;  // started by the first write handed over
};

}  // namespace doodle::platform
