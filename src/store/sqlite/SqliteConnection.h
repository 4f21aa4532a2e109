#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace doodle::store::sqlite {

// A prepared statement, reset and unbound before each use.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Reset();
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  // true while a row is available; an error is kept in `error`.
  bool Step();
  Status Run();  // steps to the end
  const std::optional<std::string>& Failure() const { return failure_; }

  std::string_view Text(int column) const;
  int64_t Int64(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3_stmt* stmt_;
  std::optional<std::string> failure_;
};

// One connection with its statement cache; used by one thread at a time.
class SqliteConnection {
 public:
  static Result<std::unique_ptr<SqliteConnection>> Open(const std::filesystem::path& file);
  ~SqliteConnection();

  Status Exec(const char* sql);
  // Statements are cached by their SQL text (always a literal here, never built from input).
  Result<Statement*> Prepare(const char* sql);
  std::string LastError() const;
  // Ends every statement's read, so no snapshot outlives the request that took it.
  void ResetStatements();

 private:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::map<const char*, std::unique_ptr<Statement>> statements_;
};

}  // namespace doodle::store::sqlite
