/*
 * Turns a CLUSTER SLOTS reply into a sorted list of slot ranges and answers which master and
 * replicas serve a slot. FromClusterSlots builds the list all or nothing, since one malformed
 * entry fails the whole reply, while OneServer makes a single range over all slots. Find's binary
 * search needs ranges that are sorted and disjoint, so the builders and Move keep them that way.
 * Gaps are allowed and mean that no known node serves those slots.
 */
#include "store/redis/RedisSlotMap.h"

#include <algorithm>
#include <charconv>

#include "store/redis/RedisSlot.h"

namespace doodle::store::redis {

namespace {

// Elements after host and port are ignored. An empty host or "?" becomes the host of the node that
// was asked, while the port still comes from the entry.
Result<RedisNodeAddress> NodeOf(const RedisReply& node, const RedisNodeAddress& asked) {
  if (node.type != RedisReply::Type::Array || node.elements.size() < 2 ||
      node.elements[0].type != RedisReply::Type::String || node.elements[1].type != RedisReply::Type::Integer)
    return Error{"CLUSTER SLOTS: a node entry is not [host, port, ...]"};
  RedisNodeAddress address{node.elements[0].text, static_cast<int>(node.elements[1].integer)};
  if (address.host.empty() || address.host == "?") address.host = asked.host;
  if (address.port <= 0 || address.port > 65535)
    return Error{"CLUSTER SLOTS: port " + std::to_string(node.elements[1].integer) + " is out of range"};
  return address;
}

}  // namespace

Result<RedisNodeAddress> RedisNodeAddress::Parse(std::string_view text) {
  // The last colon is the separator, so "[::1]:7000" gives host "::1" and port 7000 once the
  // brackets are off.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
    return Error{"\"" + std::string(text.substr(0, 80)) + "\" is not host:port"};
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  int port = 0;
  auto portText = text.substr(colon + 1);
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // from_chars stops at the first character that is not a digit, so the end check is what turns
  // down "70x". A number too big for int is reported through ec.
  if (ec != std::errc() || end != portText.data() + portText.size() || port <= 0 || port > 65535)
    return Error{"\"" + std::string(text.substr(0, 80)) + "\": the port is not 1-65535"};
  return RedisNodeAddress{std::string(host), port};
}

Result<RedisSlotMap> RedisSlotMap::FromClusterSlots(const RedisReply& reply, const RedisNodeAddress& asked) {
  if (reply.type == RedisReply::Type::Error) return Error{"CLUSTER SLOTS refused: " + reply.text};
  if (reply.type != RedisReply::Type::Array) return Error{"CLUSTER SLOTS gave no array"};
  RedisSlotMap map;
  for (const auto& entry : reply.elements) {
    if (entry.type != RedisReply::Type::Array || entry.elements.size() < 3 ||
        entry.elements[0].type != RedisReply::Type::Integer || entry.elements[1].type != RedisReply::Type::Integer)
      return Error{"CLUSTER SLOTS: an entry is not [first, last, master, replicas...]"};
    Range range;
    range.first = static_cast<int>(entry.elements[0].integer);
    range.last = static_cast<int>(entry.elements[1].integer);
    if (range.first < 0 || range.last >= RedisSlot::kSlots || range.first > range.last)
      return Error{"CLUSTER SLOTS: slots " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                   " are out of range"};
    auto master = NodeOf(entry.elements[2], asked);
    if (!master) return master.error();
    range.master = std::move(*master);
    for (size_t i = 3; i < entry.elements.size(); ++i) {
      auto replica = NodeOf(entry.elements[i], asked);
      if (!replica) return replica.error();
      range.replicas.push_back(std::move(*replica));
    }
    map.ranges_.push_back(std::move(range));
  }
  // The order of the reply is not relied on. Once sorted, comparing neighbours is enough to find
  // an overlap: 0-100 and 100-200 fail because 100 <= 100.
  std::sort(map.ranges_.begin(), map.ranges_.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
  for (size_t i = 1; i < map.ranges_.size(); ++i)
    if (map.ranges_[i].first <= map.ranges_[i - 1].last) return Error{"CLUSTER SLOTS: two ranges overlap"};
  return map;
}

RedisSlotMap RedisSlotMap::OneServer(RedisNodeAddress server) {
  RedisSlotMap map;
  map.ranges_.push_back({0, RedisSlot::kSlots - 1, std::move(server), {}});
  return map;
}

const RedisSlotMap::Range* RedisSlotMap::Find(int slot) const {
  // Finds the first range that starts after the slot, then steps back to the one candidate. With
  // 0-5460 and 10923-16383, slot 6000 steps back to 0-5460 and gives null because 6000 > 5460.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), slot, [](int s, const Range& r) { return s < r.first; });
  if (it == ranges_.begin()) return nullptr;
  --it;
  return slot <= it->last ? &*it : nullptr;
}

// Moving slot 100 out of 0-5460 leaves 0-99, 100-100 and 101-5460. The outer parts keep their
// master and replicas, while the moved slot starts with no replicas. Changing the vector
// invalidates pointers got from Find earlier.
void RedisSlotMap::Move(int slot, const RedisNodeAddress& master) {
  auto it =
      std::find_if(ranges_.begin(), ranges_.end(), [&](const Range& r) { return r.first <= slot && slot <= r.last; });
  Range moved{slot, slot, master, {}};
  if (it == ranges_.end()) {
    ranges_.push_back(moved);
  } else {
    // Split the range round the moved slot.
    Range before = *it, after = *it;
    // At an edge of the range one part comes out empty, such as last = -1 for slot 0, and is
    // dropped below.
    before.last = slot - 1;
    after.first = slot + 1;
    it = ranges_.erase(it);
    std::vector<Range> parts;
    if (before.first <= before.last) parts.push_back(before);
    parts.push_back(moved);
    if (after.first <= after.last) parts.push_back(after);
    ranges_.insert(it, parts.begin(), parts.end());
  }
  // Needed for a slot that lay in a gap, which was appended at the end; a split is already in
  // order.
  std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
}

std::vector<RedisNodeAddress> RedisSlotMap::Masters() const {
  // A master with several ranges is listed once, at the place of its lowest slot.
  std::vector<RedisNodeAddress> masters;
  for (const auto& r : ranges_)
    if (std::find(masters.begin(), masters.end(), r.master) == masters.end()) masters.push_back(r.master);
  return masters;
}

}  // namespace doodle::store::redis
