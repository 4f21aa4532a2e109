/*
 * Turns database paths into TreeNode values and refuses those that fit no known shape, so a
 * backend can store records, counters and boards without taking paths apart itself. Classify is
 * the entry point: it sends leaderboard paths to ClassifyBoard and sorts the rest by collection
 * and depth, and the other Classify methods narrow its answer to what one kind of request may
 * address. The node then tells CheckRecord, ParseCounterOwner and CheckQuery which member, size
 * cap or index applies. Nothing here keeps state, and failures come back as an Error with a
 * message.
 */
#include "store/RemoteTreeLayout.h"

#include <cmath>
#include <limits>

#include "platform/Guid.h"
#include "platform/Json.h"

namespace doodle::store {

namespace {

bool IsRecordCollection(std::string_view name) {
  return name == RemoteTreeLayout::kCharactors || name == RemoteTreeLayout::kRates ||
         name == RemoteTreeLayout::kReportedCharactors;
}

// An empty result also means that the collection holds no counters; Classify relies on that to
// tell the two kinds apart.
std::optional<std::string_view> CounterNameOf(std::string_view collection) {
  if (collection == RemoteTreeLayout::kUserRatings) return RemoteTreeLayout::kLikeCount;
  if (collection == RemoteTreeLayout::kReport) return RemoteTreeLayout::kReportCount;
  return std::nullopt;
}

// "leaderboards"/{board}/{playerId}[/member]: a board is a record collection one level down.
Result<TreeNode> ClassifyBoard(const DatabasePath& path) {
  const auto& s = path.Segments();
  TreeNode node;
  node.collection = s[0];
  if (s.size() == 1) return node;
  if (!RemoteTreeLayout::IsBoardId(s[1]))
    return Error{"\"" + s[1] + "\" is no leaderboard id (1-" + std::to_string(RemoteTreeLayout::kMaxBoardIdLength) +
                 " of a-z, 0-9, '-', '_')"};
  node.board = s[1];
  if (s.size() == 2) return node;
  if (!platform::IsGuid(s[2])) return Error{"\"" + s[2] + "\" is no player id on leaderboard \"" + s[1] + "\""};
  node.id = s[2];
  if (s.size() == 3) return (node.kind = TreeNode::Kind::Record), node;
  if (s.size() == 4) {
    node.member = s[3];
    return (node.kind = TreeNode::Kind::RecordMember), node;
  }
  return Error{"no node \"" + path.ToString() + "\": board entries are one level deep"};
}

}  // namespace

// Empty for the bare "leaderboards" node too, since it has neither a board nor ordersByRate;
// CheckRecord and CheckQuery take empty as having no index.
std::string_view TreeNode::IndexedChild() const {
  if (IsBoard()) return RemoteTreeLayout::kScoreChild;
  if (ordersByRate) return RemoteTreeLayout::kRateChild;
  return {};
}

bool RemoteTreeLayout::IsBoardId(std::string_view id) {
  if (id.empty() || id.size() > kMaxBoardIdLength) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

Result<TreeNode> RemoteTreeLayout::Classify(const DatabasePath& path) {
  const auto& s = path.Segments();
  // Boards have one level more than other collections, so they leave before the depth tests below.
  // The path must have at least one segment, as s[0] is read first.
  if (s[0] == kLeaderboards) return ClassifyBoard(path);
  TreeNode node;
  node.collection = s[0];
  auto counterName = CounterNameOf(s[0]);
  if (!IsRecordCollection(s[0]) && !counterName) return Error{"no collection \"" + s[0] + "\" in the online tree"};
  node.isCounterCollection = counterName.has_value();
  node.ordersByRate = s[0] == kRates;
  if (s.size() == 1) return node;
  node.id = s[1];
  if (counterName) {
    // Set before the depth is known, because a CounterOwner node also needs the counter's name:
    // ParseCounterOwner looks it up through node.member.
    node.member = std::string(*counterName);
    if (s.size() == 2) return (node.kind = TreeNode::Kind::CounterOwner), node;
    // "user-ratings"/{id}/"likeCount" is a Counter; "user-ratings"/{id}/"reportCount" goes on to
    // the error.
    if (s.size() == 3 && s[2] == *counterName) return (node.kind = TreeNode::Kind::Counter), node;
    return Error{"no node \"" + path.ToString() + "\": \"" + s[0] + "\" only holds \"" + node.member + "\""};
  }
  if (s.size() == 2) return (node.kind = TreeNode::Kind::Record), node;
  if (s.size() == 3) {
    node.member = s[2];
    return (node.kind = TreeNode::Kind::RecordMember), node;
  }
  return Error{"no node \"" + path.ToString() + "\": records are one level deep"};
}

Result<std::optional<int32_t>> RemoteTreeLayout::CheckRecord(const TreeNode& node, std::string_view json) {
  const std::string name = node.collection + "/" + (node.IsBoard() ? node.board + "/" : "") + node.id;
  const size_t cap = node.IsBoard() ? kMaxScoreRecordBytes : kMaxRecordBytes;
  if (json.size() > cap)
    return Error{"record " + name + " is " + std::to_string(json.size()) + " bytes, at most " + std::to_string(cap) +
                 " are stored"};
  auto doc = platform::JsonDocument::Parse(json, cap);
  if (!doc) return Error{"record " + name + ": " + doc.message()};
  auto root = doc->Root();
  if (!root.IsObject()) return Error{"record " + name + " should be an object, found " + std::string(root.TypeName())};
  const std::string_view indexed = node.IndexedChild();
  // Success without a value: the record is accepted, but its collection keeps no index.
  if (indexed.empty()) return std::optional<int32_t>{};
  auto value = root.Int32At(indexed);
  if (!value) return Error{"record " + name + ": " + value.message()};
  return std::optional<int32_t>{*value};
}

Result<int64_t> RemoteTreeLayout::ParseCounter(std::string_view json) {
  // 64 bytes are ample, as the longest 64-bit integer, -9223372036854775808, takes 20 characters.
  auto doc = platform::JsonDocument::Parse(json, 64);
  if (!doc) return Error{"a counter should be an integer: " + doc.message()};
  if (!doc->Root().IsInt64())
    return Error{"a counter should be an integer, found " + std::string(doc->Root().TypeName())};
  return doc->Root().GetInt64();
}

Result<std::optional<std::string>> RemoteTreeLayout::MemberOf(std::string_view recordJson, std::string_view member) {
  auto doc = platform::JsonDocument::Parse(recordJson, kMaxRecordBytes);
  if (!doc) return Error{"stored record: " + doc.message()};
  // A stored value that is not an object has no members, so the answer is nullopt and not an
  // error.
  if (!doc->Root().IsObject()) return std::optional<std::string>{};
  auto value = doc->Root().Find(member);
  if (!value) return std::optional<std::string>{};
  return std::optional<std::string>{value->Serialize()};
}

std::string RemoteTreeLayout::CounterOwnerJson(std::string_view counterName, int64_t value) {
  platform::JsonWriter w;
  w.StartObject().Key(counterName).Int64(value).EndObject();
  return w.Take();
}

Result<std::optional<int64_t>> RemoteTreeLayout::ParseCounterOwner(const TreeNode& node, std::string_view json) {
  auto doc = platform::JsonDocument::Parse(json, 4096);
  if (!doc) return Error{node.collection + "/" + node.id + ": " + doc.message()};
  if (!doc->Root().IsObject()) return Error{node.collection + "/" + node.id + " should be an object"};
  // A missing counter is told apart from a malformed one: {} gives nullopt, which removes the
  // counter, while a value Int64At rejects is an error.
  if (!doc->Root().Find(node.member)) return std::optional<int64_t>{};
  auto value = doc->Root().Int64At(node.member);
  if (!value) return Error{node.collection + "/" + node.id + ": " + value.message()};
  return std::optional<int64_t>{*value};
}

Result<TreeNode> RemoteTreeLayout::ClassifyQuery(const DatabasePath& collection, const DatabaseQuery& query) {
  auto node = Classify(collection);
  if (!node) return node;
  if (auto check = CheckQuery(*node, query); !check) return check.error();
  return node;
}

Result<TreeNode> RemoteTreeLayout::ClassifyTransaction(const DatabasePath& path) {
  auto node = Classify(path);
  // Record, CounterOwner and Counter pass. A failed Classify skips this test and returns its own
  // error below.
  if (node && (node->kind == TreeNode::Kind::Collection || node->kind == TreeNode::Kind::RecordMember))
    return Error{"transactions run on one record or counter, not on " + path.ToString()};
  return node;
}

Result<TreeNode> RemoteTreeLayout::ClassifyCounter(const DatabasePath& path) {
  auto node = Classify(path);
  if (node && node->kind != TreeNode::Kind::Counter)
    return Error{"only counters can be incremented, not " + path.ToString()};
  return node;
}

Result<std::vector<TreeNode>> RemoteTreeLayout::ClassifyWrites(const std::vector<ConditionalWrite>& writes) {
  std::vector<TreeNode> targets;
  // Keeps the order of the writes, so targets[i] belongs to writes[i]; the first refused path
  // fails the whole list.
  for (const auto& write : writes) {
    auto target = Classify(write.path);
    if (!target) return target.error();
    targets.push_back(std::move(*target));
  }
  return targets;
}

Status RemoteTreeLayout::CheckCollectionRead(const TreeNode& collection) {
  if (collection.isCounterCollection || (collection.collection == kLeaderboards && !collection.IsBoard()))
    return Error{"reading the whole \"" + collection.collection + "\" collection is not supported"};
  return {};
}

std::optional<std::string> RemoteTreeLayout::CollectionJson(const std::vector<DatabaseChild>& children) {
  if (children.empty()) return std::nullopt;
  platform::JsonWriter w;
  w.StartObject();
  for (const auto& child : children) w.Key(child.key).Raw(child.json);
  w.EndObject();
  return w.Take();
}

Status RemoteTreeLayout::CheckQuery(const TreeNode& collection, const DatabaseQuery& query) {
  // Classify gives the bare "leaderboards" path the kind Collection as well, so the list of boards
  // needs a test of its own.
  const bool boards = collection.collection == kLeaderboards && !collection.IsBoard();
  if (collection.kind != TreeNode::Kind::Collection || collection.isCounterCollection || boards)
    return Error{
        "queries run on \"charactors\", \"reported-charactors\", \"rates\" or \"leaderboards/{board}\", not on \"" +
        collection.collection + (collection.id.empty() ? "" : "/" + collection.id) + "\""};
  if (query.order == DatabaseQuery::Order::ByChild) {
    // The empty test matters: without it an empty query.child would equal the empty IndexedChild
    // of an unindexed collection and pass.
    if (collection.IndexedChild().empty() || query.child != collection.IndexedChild())
      return Error{"no index on child \"" + query.child + "\" of \"" + collection.collection + "\""};
    if (query.startKey || query.endKey) return Error{"a query ordered by a child takes value bounds, not key bounds"};
    // NaN fails every ordering comparison, so it would slip past the clamping and the low > high
    // test in RateBoundsOf and reach the integer casts.
    for (auto bound : {query.startValue, query.endValue})
      if (bound && std::isnan(*bound)) return Error{"a query bound is not a number"};
  } else if (query.startValue || query.endValue) {
    return Error{"a query ordered by key takes key bounds, not value bounds"};
  }
  return {};
}

// Rounds inward, because the indexed values are integers: 1199.5 to 1300.7 becomes 1200 to 1300,
// while 1200.2 to 1200.8 becomes 1201 to 1200 and gives nullopt.
std::optional<RemoteTreeLayout::RateBounds> RemoteTreeLayout::RateBoundsOf(const DatabaseQuery& query) {
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  double low = query.startValue ? std::ceil(*query.startValue) : kMin;
  double high = query.endValue ? std::floor(*query.endValue) : kMax;
  // Clamping to the int32 range keeps the casts below defined even for infinite bounds. A start of
  // 3e9 stays above the clamped end, so nothing matches.
  low = std::max(low, kMin);
  high = std::min(high, kMax);
  if (low > high) return std::nullopt;
  return RateBounds{static_cast<int64_t>(low), static_cast<int64_t>(high)};
}

bool RemoteTreeLayout::IsNullJson(std::string_view json) {
  size_t a = json.find_first_not_of(" \t\r\n");
  size_t b = json.find_last_not_of(" \t\r\n");
  // The npos test comes first because text of nothing but whitespace would make substr throw. With
  // one space before "null" and a newline after it, a is 1 and b is 4, so four characters are
  // compared.
  return a != std::string_view::npos && json.substr(a, b - a + 1) == "null";
}

}  // namespace doodle::store
