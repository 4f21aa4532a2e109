/*
 * Makes the list of characters a game deals from and tells whether it has enough different ones.
 * Build mixes the online list with a random share of the local one, while FewestDistinct works out
 * the worst result of that mixing without shuffling. Both rest on DistinctById, and both limit the
 * local share by the raw size of the online list, so a change to that limit must be made in both.
 */
#include "samepicture/TheSamePool.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

namespace doodle::samepicture {

std::vector<core::CharactorPtr> TheSamePool::Build(std::vector<core::CharactorPtr> online,
                                                   std::vector<core::CharactorPtr> local, engine::Random& shuffle) {
  std::vector<std::pair<uint32_t, core::CharactorPtr>> keyed;
  keyed.reserve(local.size());
  for (auto& c : local) keyed.emplace_back(shuffle.NextU32(), std::move(c));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Must be read before online is moved from on the next line.
  const size_t wanted = std::min(online.size(), keyed.size());
  std::vector<core::CharactorPtr> pool = std::move(online);
  for (size_t i = 0; i < wanted; ++i) pool.push_back(std::move(keyed[i].second));
  return DistinctById(pool);
}

std::vector<core::CharactorPtr> TheSamePool::DistinctById(const std::vector<core::CharactorPtr>& pool) {
  std::vector<core::CharactorPtr> distinct;
  std::unordered_set<std::string> seen;
  for (const auto& c : pool)
    if (c && seen.insert(c->id).second) distinct.push_back(c);
  return distinct;
}

// With 10 different online ids and 10 different local ones, 2 of them also online, 10 are taken, 2
// are wasted and the answer is 10 + 8 = 18.
size_t TheSamePool::FewestDistinct(const std::vector<core::CharactorPtr>& online,
                                   const std::vector<core::CharactorPtr>& local) {
  std::unordered_set<std::string> onlineIds;
  for (const auto& c : online)
    if (c) onlineIds.insert(c->id);
  const auto ownDistinct = DistinctById(local);
  size_t alsoOnline = 0;
  for (const auto& c : ownDistinct) alsoOnline += onlineIds.count(c->id);
  // The shuffle may take the ones also fetched first, and repeated own entries.
  const size_t taken = std::min(online.size(), local.size());
  // Empty local entries count here too, since DistinctById drops them.
  const size_t repeats = local.size() - ownDistinct.size();
  // The limit keeps the unsigned subtraction below from wrapping.
  const size_t wasted = std::min(taken, alsoOnline + repeats);
  return onlineIds.size() + (taken - wasted);
}

Status TheSamePool::CheckPlayable(const std::vector<core::CharactorPtr>& pool) {
  const size_t distinct = DistinctById(pool).size();
  if (distinct >= kMinDistinctIds) return {};
  return Error{"the pool holds " + std::to_string(distinct) + " different characters, a deal needs at least " +
               std::to_string(kMinDistinctIds)};
}

}  // namespace doodle::samepicture
