/*
 * Builds one collecting round from the pool with a single generator, so the same pool and
 * generator state give the same board. The atari is drawn first, then the other characters are
 * shuffled, cut to ten and queued in three copies each. The areas then take from that one shared
 * queue in turn, so what an earlier area removes decides what a later one can get.
 */
#include "samepicture/TheSameDeal.h"

#include <algorithm>
#include <string>
#include <utility>

namespace doodle::samepicture {
namespace {

// Each item gets a uniform key in [0, 1]; equal keys keep their order.
template <class T>
void ShuffleByKeys(std::vector<T>& items, engine::Random& random) {
  // Draws exactly one key per item, in the items' current order, so the generator advances by the
  // item count.
  std::vector<std::pair<float, T>> keyed;
  keyed.reserve(items.size());
  for (auto& item : items) keyed.emplace_back(random.Value(), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  items.clear();
  for (auto& [key, item] : keyed) items.push_back(std::move(item));
}

// Separate statements fix the draw order: phase first, then speed.
DealtPicture Picture(core::CharactorPtr charactor, bool atari, engine::Random& random) {
  DealtPicture picture{std::move(charactor), atari};
  picture.animationPhase = random.Value();
  picture.animatorSpeed = random.Range(0.7f, 1.4f);
  return picture;
}

bool Holds(const std::vector<DealtPicture>& pictures, const std::string& id) {
  return std::any_of(pictures.begin(), pictures.end(), [&](const DealtPicture& p) { return p.charactor->id == id; });
}

}  // namespace

Result<TheSameDeal> DealRound(const std::vector<core::CharactorPtr>& pool, engine::Random& random) {
  if (pool.empty()) return Error{"the pool is empty, there is nothing to deal"};
  TheSameDeal deal;
  deal.atari = pool[static_cast<size_t>(random.Range(0, static_cast<int32_t>(pool.size())))];

  std::vector<core::CharactorPtr> others;
  for (const auto& c : pool)
    if (c->id != deal.atari->id) others.push_back(c);
  ShuffleByKeys(others, random);
  // Cut after the shuffle, so which ten remain is random too.
  constexpr size_t kCandidates = 2 * HAZURE_CHARA_COUNT_PER_PLAYER_AREA;
  if (others.size() > kCandidates) others.resize(kCandidates);
  std::vector<core::CharactorPtr> candidates;
  for (const auto& c : others)
    for (int i = 0; i < PLAYER_AREA_COUNT - 1; ++i) candidates.push_back(c);

  for (int area = 0; area < PLAYER_AREA_COUNT; ++area) {
    auto& pictures = deal.areas[static_cast<size_t>(area)];
    pictures.push_back(Picture(deal.atari, true, random));
    for (int i = 0; i < HAZURE_CHARA_COUNT_PER_PLAYER_AREA; ++i) {
      // Takes the first copy of an id this area lacks. With others c0 to c9, areas 0 to 2 use up
      // c0 to c4 and area 3 starts at c5.
      auto next = std::find_if(candidates.begin(), candidates.end(),
                               [&](const core::CharactorPtr& c) { return !Holds(pictures, c->id); });
      // A pool of 10 leaves nine others: area 3 gets c5 to c8, five pictures with the atari, and
      // the deal fails.
      if (next == candidates.end())
        return Error{"area " + std::to_string(area + 1) + " gets only " + std::to_string(pictures.size()) +
                     " different pictures from a pool of " + std::to_string(pool.size()) + ", it needs " +
                     std::to_string(CHARA_COUNT_PER_PLAYER_AREA)};
      // Copied out first, since erase invalidates the iterator.
      core::CharactorPtr taken = *next;
      candidates.erase(next);
      pictures.push_back(Picture(std::move(taken), false, random));
    }
    ShuffleByKeys(pictures, random);
  }
  return deal;
}

}  // namespace doodle::samepicture
