#include "platform/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/Json.h"

namespace doodle::platform {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// Resets a statement on every exit path so the next call starts clean and no read lock lingers.
class StatementScope {
 public:
  explicit StatementScope(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementScope() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  sqlite3_stmt* statement_;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty text must stay an empty text.
  return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::Open(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create the data folder " + folder.string() + ": " + ec.message()};

  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
  store->folder_ = folder;

  const std::string lockPath = (folder / kLockFile).string();
  store->lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (store->lockFd_ < 0) return Error{"cannot open " + lockPath + ": " + std::strerror(errno)};
  if (::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Error{"another Doodle Brawl is using " + folder.string()};
    return Error{"cannot lock " + lockPath + ": " + std::strerror(errno)};
  }

  const std::string dbPath = (folder / kDatabaseFile).string();
  if (sqlite3_open_v2(dbPath.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    return store->SqlError("cannot open " + dbPath);
  }
  sqlite3_extended_result_codes(store->db_, 1);
  sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  if (Status s = store->Prepare(); !s) return Error{dbPath + ": " + s.message()};
  return store;
}

Status SqlitePreferenceStore::Prepare() {
  // journal_mode answers with the mode it got; anything but "wal" means the file refused it.
  sqlite3_stmt* mode = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) != SQLITE_OK)
    return SqlError("cannot set WAL journal");
  const bool stepped = sqlite3_step(mode) == SQLITE_ROW;
  const std::string got = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : "";
  sqlite3_finalize(mode);
  if (got != "wal") return stepped ? Error{"journal mode is " + got + ", WAL refused"} : SqlError("not a database");

  const char* setup =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return SqlError("cannot create the table");

  struct {
    const char* sql;
    sqlite3_stmt** statement;
  } statements[] = {
      {"SELECT value FROM prefs WHERE key = ?1", &get_},
      {"INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", &set_},
      {"DELETE FROM prefs WHERE key = ?1", &remove_},
      {"SELECT key FROM prefs ORDER BY key", &keys_},
  };
  for (auto& s : statements)
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr) != SQLITE_OK)
      return SqlError("cannot prepare a statement");
  return {};
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  for (sqlite3_stmt* statement : {get_, set_, remove_, keys_}) sqlite3_finalize(statement);
  if (db_) sqlite3_close(db_);
  // Closing the descriptor releases the lock; the file stays for the next start.
  if (lockFd_ >= 0) ::close(lockFd_);
}

Error SqlitePreferenceStore::SqlError(std::string_view what) const {
  return Error{std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory")};
}

Result<std::optional<std::string>> SqlitePreferenceStore::Get(std::string_view key) {
  std::lock_guard lock(mutex_);
  StatementScope scope(get_);
  if (BindText(get_, 1, key) != SQLITE_OK) return SqlError("cannot read \"" + std::string(key) + "\"");
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return std::optional<std::string>{};
  if (rc != SQLITE_ROW) return SqlError("cannot read \"" + std::string(key) + "\"");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
  const auto bytes = static_cast<size_t>(sqlite3_column_bytes(get_, 0));
  // Room for the in-place JSON parser past the end, so the document is not copied again.
  std::optional<std::string> value(std::in_place);
  value->reserve(bytes + JsonDocument::kParsePadding);
  if (text) value->assign(text, bytes);
  return value;
}

Status SqlitePreferenceStore::Set(std::string_view key, std::string_view text) {
  std::lock_guard lock(mutex_);
  StatementScope scope(set_);
  if (BindText(set_, 1, key) != SQLITE_OK || BindText(set_, 2, text) != SQLITE_OK ||
      sqlite3_step(set_) != SQLITE_DONE) {
    return SqlError("cannot write \"" + std::string(key) + "\"");
  }
  return {};
}

Status SqlitePreferenceStore::Remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  StatementScope scope(remove_);
  if (BindText(remove_, 1, key) != SQLITE_OK || sqlite3_step(remove_) != SQLITE_DONE)
    return SqlError("cannot remove \"" + std::string(key) + "\"");
  return {};
}

Result<std::vector<std::string>> SqlitePreferenceStore::Keys() {
  std::lock_guard lock(mutex_);
  StatementScope scope(keys_);
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
    keys.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(keys_, 0)));
  }
  if (rc != SQLITE_DONE) return SqlError("cannot list the keys");
  return keys;
}

}  // namespace doodle::platform
