#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "roster/LikeCountButton.h"

namespace doodle::roster {

// Roster actions. DetailAction gets the character and its rate as known at the click (none if not yet
// delivered); the caller turns that into its detail screen parameters.
using SelectAction = std::function<void(const core::CharactorPtr&)>;
using DetailAction = std::function<void(const core::CharactorPtr&, std::optional<int32_t> rate)>;

// Feeds: called once with a receiver that the caller calls, now or later, from any thread.
using IntReceiver = std::function<void(int32_t)>;
using IntFeed = std::function<void(IntReceiver)>;
using RateAndRankReceiver = std::function<void(int32_t rate, int32_t rank)>;
using RateAndRankFeed = std::function<void(RateAndRankReceiver)>;

// One roster item: picture, name, rank, rate, select and detail buttons, and a like-count button
// (hidden unless a like-count feed is given). Children of the node made by Create are named
// "<name>/Image", "<name>/Name", "<name>/Rank", "<name>/Rate", "<name>/Select", "<name>/Detail"
// and "<name>/Likes" (the LikeCountButton subtree).
class ChooseCharactor : public engine::Behaviour {
 public:
  static constexpr engine::Vec2 kSize{224, 304};

  // The template: an item of kSize at (0, 0) under parent (a grid places it).
  static ChooseCharactor& Create(engine::Node& parent, std::string name);

  void Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail, IntFeed callbackRank,
            IntFeed callbackRate);
  void Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail,
            RateAndRankFeed callbackRateAndRank);
  void Init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail,
            RateAndRankFeed callbackRateAndRank, LikeCountFeed callbackLikeCount);

  void Update(float dt) override;

  const core::CharactorPtr& charactor() const { return _charactor; }
  std::optional<int32_t> rank() const;
  std::optional<int32_t> rate() const;
  bool isSetedText() const { return isSetedText_; }
  LikeCountButton* likeCountButton() const;

  engine::NodeRef rankText, rateText, image, nameText, selectButton, detailButton, likeCountButtonNode;
  engine::NodeRef rankBadge, rateCaption;

  // A sample character offered to a new player: no place, no rating, a "Sample" badge.
  void MarkAsSample();

  // "1500" for a rate of 0 (no rating yet), "-" for a rank of 0.
  static std::string RateLabel(int32_t rate);
  static std::string RankLabel(int32_t rank);

 private:
  // Written by receivers on any thread, read on the main thread; receivers hold it weakly, so a
  // value for a destroyed item is dropped.
  struct Received {
    std::mutex mutex;
    std::optional<int32_t> rank, rate;
  };
  void init(core::CharactorPtr charactor, SelectAction onSelect, DetailAction onDetail);

  core::CharactorPtr _charactor;
  std::shared_ptr<Received> received_ = std::make_shared<Received>();
  bool isSetedText_ = false;
};

}  // namespace doodle::roster
