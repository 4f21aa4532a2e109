#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Result.h"
#include "store/RealtimeDatabase.h"
#include "store/RemoteTreeLayout.h"
#include "store/sqlite/SqliteConnection.h"

namespace doodle::store::sqlite {

// The online tree in the embedded backend's tables, on one connection; the caller holds a
// transaction where several statements must change together.
class SqliteTree {
 public:
  static Status CreateSchema(SqliteConnection& c);

  explicit SqliteTree(SqliteConnection& c) : c_(c) {}
  // Writers take the write lock up front, so two transactions never deadlock upgrading a read lock.
  template <class F>
  auto InTransaction(F&& body, bool writes = true) -> decltype(body()) {
    if (auto s = c_.Exec(writes ? "BEGIN IMMEDIATE" : "BEGIN"); !s) return s.error();
    auto result = body();
    c_.ResetStatements();
    if (result.ok()) {
      if (auto s = c_.Exec("COMMIT"); !s) {
        c_.Exec("ROLLBACK");
        return s.error();
      }
    } else {
      c_.Exec("ROLLBACK");
    }
    return result;
  }
  Result<std::optional<std::string>> Read(const TreeNode& node);
  Status Write(const TreeNode& node, std::string_view json);
  Status Remove(const TreeNode& node);
  Result<std::vector<DatabaseChild>> Query(const TreeNode& node, const DatabaseQuery& q);
  Result<int64_t> Count(const TreeNode& node, const DatabaseQuery& q);
  Result<std::optional<int64_t>> ReadCounter(const TreeNode& node);
  Status WriteCounter(const TreeNode& node, int64_t value);
  // The value a request with this id was answered with, if it ran before.
  Result<std::optional<int64_t>> RequestOutcome(std::string_view requestId);
  Status RememberRequest(std::string_view requestId, int64_t value);
  // Bulk loads gather the rate-tree changes and apply each node once.
  void BeginBatch() { batch_.emplace(); }
  Status EndBatch();

 private:
  Result<std::optional<std::string>> ReadRecord(const TreeNode& node);
  Result<std::optional<std::string>> ReadCollection(const TreeNode& node);
  Result<std::optional<int64_t>> StoredRate(std::string_view id);
  Status WriteRate(std::string_view id, int32_t rate, std::string_view json);
  Status RemoveRate(std::string_view id);
  // A board's entries by (score, id); null when the bounds take in nothing.
  Result<Statement*> BoardQuery(const TreeNode& node, const DatabaseQuery& q, bool last, int64_t limit);
  Result<std::optional<int64_t>> StoredScore(const TreeNode& node);
  Status WriteScore(const TreeNode& node, int32_t score, std::string_view json);
  Status RemoveScore(const TreeNode& node);
  // board: empty for the rates, else the leaderboard whose scores are counted.
  Status AddRate(std::string_view board, int64_t value, int64_t delta);
  Status AddToNode(std::string_view board, int64_t node, int64_t delta);
  // Number of stored values whose node index is at most i.
  Result<int64_t> Prefix(std::string_view board, int64_t i);

  SqliteConnection& c_;
  std::optional<std::map<std::pair<std::string, int64_t>, int64_t>> batch_;
};

}  // namespace doodle::store::sqlite
