/*
 * Opens a SQLite file and runs SQL on it through prepared statements that the connection keeps for
 * reuse. Prepare hands out a statement already reset; the caller binds from index 1, then calls
 * Step or Run. Step answers false both at the end and on an error, so its caller must look at
 * Failure to tell them apart.
 */
#include "store/sqlite/SqliteConnection.h"

#include <sqlite3.h>

namespace doodle::store::sqlite {

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  failure_.reset();
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need only last for this call.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failure_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  return false;
}

Status Statement::Run() {
  while (Step()) {
  }
  if (failure_) return Error{"online store: " + *failure_};
  return {};
}

std::string_view Statement::Text(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The view points into SQLite's memory and ends with the next Step or Reset, so callers copy
  // what they keep.
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

int64_t Statement::Int64(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Result<std::unique_ptr<SqliteConnection>> SqliteConnection::Open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open can still leave a handle to close; its message is copied first.
    sqlite3_close(db);
    return Error{"cannot open the online store " + file.string() + ": " + message};
  }
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
  // Waits up to 10 seconds for another connection's lock; set first because the switch to WAL may
  // need one.
  sqlite3_busy_timeout(db, 10000);
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"}) {
    if (auto s = connection->Exec(pragma); !s) return Error{"online store " + file.string() + ": " + s.message()};
  }
  return connection;
}

SqliteConnection::~SqliteConnection() {
  // Statements are finalized first, as sqlite3_close refuses while any remain.
  statements_.clear();
  sqlite3_close(db_);
}

Status SqliteConnection::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return Error{"online store: " + text};
  }
  return {};
}

Result<Statement*> SqliteConnection::Prepare(const char* sql) {
  // The map compares the pointer, not the characters, so the SQL must stay unchanged at its
  // address. A second Prepare of the same literal resets the statement handed out before.
  auto it = statements_.find(sql);
  if (it != statements_.end()) return &it->second->Reset();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
    return Error{"online store: " + LastError()};
  auto& slot = statements_[sql];
  slot = std::make_unique<Statement>(stmt);
  return slot.get();
}

void SqliteConnection::ResetStatements() {
  for (auto& [sql, statement] : statements_) statement->Reset();
}

std::string SqliteConnection::LastError() const { return sqlite3_errmsg(db_); }

}  // namespace doodle::store::sqlite
