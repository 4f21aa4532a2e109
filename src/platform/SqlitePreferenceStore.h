#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace doodle::platform {

// prefs.sqlite3 in the data folder: one table key → text, WAL, synchronous FULL, each write its own
// transaction. An exclusive prefs.lock keeps a second game process out instead of letting two
// processes interleave read-modify-write cycles of the same documents.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  static constexpr const char* kDatabaseFile = "prefs.sqlite3";
  static constexpr const char* kLockFile = "prefs.lock";

  // Creates the folder when missing. Fails with "another Doodle Brawl is using DIR" when locked.
  static Result<std::unique_ptr<SqlitePreferenceStore>> Open(const std::filesystem::path& folder);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  Result<std::optional<std::string>> Get(std::string_view key) override;
  Status Set(std::string_view key, std::string_view text) override;
  Status Remove(std::string_view key) override;
  Result<std::vector<std::string>> Keys() override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  SqlitePreferenceStore() = default;
  Status Prepare();
  Error SqlError(std::string_view what) const;

  std::filesystem::path folder_;
  int lockFd_ = -1;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* keys_ = nullptr;
  std::mutex mutex_;
};

}  // namespace doodle::platform
