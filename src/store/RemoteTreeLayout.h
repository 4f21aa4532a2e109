#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"
#include "store/RealtimeDatabase.h"

namespace doodle::store {

// Where a path lands in the online tree. The tree holds record collections ("charactors",
// "reported-charactors", "rates": collection/{id} → JSON object) and counter collections
// ("user-ratings"/{id}/"likeCount", "report"/{id}/"reportCount" → integer), and the leaderboards:
// "leaderboards"/{board}/{playerId} → {"playerId", "name", "score", "lastupdatedTicks"}, where each
// board is a record collection of its own, its "score" indexed. Backends store these shapes in
// their own structures; anything else is refused.
struct TreeNode {
  enum class Kind { Collection, Record, RecordMember, CounterOwner, Counter };
  Kind kind = Kind::Collection;
  std::string collection;
  std::string id;
  std::string member;  // RecordMember: the member read; CounterOwner and Counter: the counter's name
  bool isCounterCollection = false;
  bool ordersByRate = false;  // only "rates" keeps its "rate" child indexed
  // "leaderboards": the board the node belongs to (empty for the collection of boards); a board's
  // records keep their "score" indexed.
  std::string board;
  bool IsBoard() const { return !board.empty(); }
  // The child kept in an index ("rate", "score"), empty when the records have none.
  std::string_view IndexedChild() const;
};

class RemoteTreeLayout {
 public:
  static constexpr std::string_view kCharactors = "charactors";
  static constexpr std::string_view kRates = "rates";
  static constexpr std::string_view kReportedCharactors = "reported-charactors";
  static constexpr std::string_view kUserRatings = "user-ratings";
  static constexpr std::string_view kReport = "report";
  static constexpr std::string_view kLikeCount = "likeCount";
  static constexpr std::string_view kReportCount = "reportCount";
  static constexpr std::string_view kRateChild = "rate";
  static constexpr std::string_view kLeaderboards = "leaderboards";
  static constexpr std::string_view kScoreChild = "score";
  // Board ids come from the settings: a short token of lower-case letters, digits, '-' and '_'.
  static constexpr size_t kMaxBoardIdLength = 32;
  // A board entry is a handful of small fields.
  static constexpr size_t kMaxScoreRecordBytes = 1024;
  static bool IsBoardId(std::string_view id);
  // Records from other players are capped well above a 256 × 256 picture in Base64.
  static constexpr size_t kMaxRecordBytes = 512 * 1024;

  static Result<TreeNode> Classify(const DatabasePath& path);
  // What each kind of request may address: a queryable collection, one record or counter for a
  // transaction, a counter for an increment, and the targets of an increment's writes.
  static Result<TreeNode> ClassifyQuery(const DatabasePath& collection, const DatabaseQuery& query);
  static Result<TreeNode> ClassifyTransaction(const DatabasePath& path);
  static Result<TreeNode> ClassifyCounter(const DatabasePath& path);
  static Result<std::vector<TreeNode>> ClassifyWrites(const std::vector<ConditionalWrite>& writes);

  // A record write: an object under the size cap; its indexed child ("rate" on "rates", "score" on
  // a board) must be a 32-bit integer, which is returned for the backend's index.
  static Result<std::optional<int32_t>> CheckRecord(const TreeNode& node, std::string_view json);
  static Result<int64_t> ParseCounter(std::string_view json);
  // The raw JSON of one member of a stored record, nullopt when it has none.
  static Result<std::optional<std::string>> MemberOf(std::string_view recordJson, std::string_view member);
  static std::string CounterOwnerJson(std::string_view counterName, int64_t value);
  // {"likeCount": n} written at "user-ratings"/{id}: the counter's new value, nullopt to remove it.
  static Result<std::optional<int64_t>> ParseCounterOwner(const TreeNode& node, std::string_view json);

  // Queries run on record collections; ordering by a child only on an indexed one ("rate" of
  // "rates", "score" of a board).
  static Status CheckQuery(const TreeNode& collection, const DatabaseQuery& query);
  // Integer bounds of a query by an indexed child (inclusive); empty when nothing can match.
  struct RateBounds {
    int64_t low;
    int64_t high;
  };
  static std::optional<RateBounds> RateBoundsOf(const DatabaseQuery& query);
  // A whole collection is read as one object of its children; counters and the list of boards are not.
  static Status CheckCollectionRead(const TreeNode& collection);
  // {"key": child, ...} in the given order; nullopt when there are no children.
  static std::optional<std::string> CollectionJson(const std::vector<DatabaseChild>& children);
  // "null" removes, as a write of nothing.
  static bool IsNullJson(std::string_view json);
};

}  // namespace doodle::store
