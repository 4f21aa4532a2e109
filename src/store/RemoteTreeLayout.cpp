#include "store/RemoteTreeLayout.h"

#include <cmath>
#include <limits>

#include "platform/Json.h"

namespace doodle::store {

namespace {

bool IsRecordCollection(std::string_view name) {
  return name == RemoteTreeLayout::kCharactors || name == RemoteTreeLayout::kRates ||
         name == RemoteTreeLayout::kReportedCharactors;
}

std::optional<std::string_view> CounterNameOf(std::string_view collection) {
  if (collection == RemoteTreeLayout::kUserRatings) return RemoteTreeLayout::kLikeCount;
  if (collection == RemoteTreeLayout::kReport) return RemoteTreeLayout::kReportCount;
  return std::nullopt;
}

}  // namespace

Result<TreeNode> RemoteTreeLayout::Classify(const DatabasePath& path) {
  const auto& s = path.Segments();
  TreeNode node;
  node.collection = s[0];
  auto counterName = CounterNameOf(s[0]);
  if (!IsRecordCollection(s[0]) && !counterName) return Error{"no collection \"" + s[0] + "\" in the online tree"};
  node.isCounterCollection = counterName.has_value();
  node.ordersByRate = s[0] == kRates;
  if (s.size() == 1) return node;
  node.id = s[1];
  if (counterName) {
    node.member = std::string(*counterName);
    if (s.size() == 2) return (node.kind = TreeNode::Kind::CounterOwner), node;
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
  if (json.size() > kMaxRecordBytes)
    return Error{"record " + node.collection + "/" + node.id + " is " + std::to_string(json.size()) +
                 " bytes, at most " + std::to_string(kMaxRecordBytes) + " are stored"};
  auto doc = platform::JsonDocument::Parse(json, kMaxRecordBytes);
  if (!doc) return Error{"record " + node.collection + "/" + node.id + ": " + doc.message()};
  auto root = doc->Root();
  if (!root.IsObject())
    return Error{"record " + node.collection + "/" + node.id + " should be an object, found " +
                 std::string(root.TypeName())};
  if (!node.ordersByRate) return std::optional<int32_t>{};
  auto rate = root.Int32At(kRateChild);
  if (!rate) return Error{"record " + node.collection + "/" + node.id + ": " + rate.message()};
  return std::optional<int32_t>{*rate};
}

Result<int64_t> RemoteTreeLayout::ParseCounter(std::string_view json) {
  auto doc = platform::JsonDocument::Parse(json, 64);
  if (!doc) return Error{"a counter should be an integer: " + doc.message()};
  if (!doc->Root().IsInt64())
    return Error{"a counter should be an integer, found " + std::string(doc->Root().TypeName())};
  return doc->Root().GetInt64();
}

Result<std::optional<std::string>> RemoteTreeLayout::MemberOf(std::string_view recordJson, std::string_view member) {
  auto doc = platform::JsonDocument::Parse(recordJson, kMaxRecordBytes);
  if (!doc) return Error{"stored record: " + doc.message()};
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
  if (!doc->Root().Find(node.member)) return std::optional<int64_t>{};
  auto value = doc->Root().Int64At(node.member);
  if (!value) return Error{node.collection + "/" + node.id + ": " + value.message()};
  return std::optional<int64_t>{*value};
}

Status RemoteTreeLayout::CheckQuery(const TreeNode& collection, const DatabaseQuery& query) {
  if (collection.kind != TreeNode::Kind::Collection || collection.isCounterCollection)
    return Error{"queries run on \"charactors\", \"reported-charactors\" or \"rates\", not on \"" +
                 collection.collection + (collection.id.empty() ? "" : "/" + collection.id) + "\""};
  if (query.order == DatabaseQuery::Order::ByChild) {
    if (!collection.ordersByRate || query.child != kRateChild)
      return Error{"no index on child \"" + query.child + "\" of \"" + collection.collection + "\""};
    if (query.startKey || query.endKey) return Error{"a query ordered by a child takes value bounds, not key bounds"};
    for (auto bound : {query.startValue, query.endValue})
      if (bound && std::isnan(*bound)) return Error{"a query bound is not a number"};
  } else if (query.startValue || query.endValue) {
    return Error{"a query ordered by key takes key bounds, not value bounds"};
  }
  return {};
}

std::optional<RemoteTreeLayout::RateBounds> RemoteTreeLayout::RateBoundsOf(const DatabaseQuery& query) {
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  double low = query.startValue ? std::ceil(*query.startValue) : kMin;
  double high = query.endValue ? std::floor(*query.endValue) : kMax;
  low = std::max(low, kMin);
  high = std::min(high, kMax);
  if (low > high) return std::nullopt;
  return RateBounds{static_cast<int64_t>(low), static_cast<int64_t>(high)};
}

bool RemoteTreeLayout::IsNullJson(std::string_view json) {
  size_t a = json.find_first_not_of(" \t\r\n");
  size_t b = json.find_last_not_of(" \t\r\n");
  return a != std::string_view::npos && json.substr(a, b - a + 1) == "null";
}

}  // namespace doodle::store
