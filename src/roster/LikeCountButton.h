#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "shell/RewardedAd.h"

namespace doodle::roster {

// Called once with a receiver for the like count; the receiver may run on a worker thread.
// A failed query never calls it (the count stays hidden).
using LikeCountReceiver = std::function<void(int64_t)>;
using LikeCountFeed = std::function<void(LikeCountReceiver)>;

// Shows a character's like count: at once when it has none, otherwise after a rewarded video
// watched to the end. Children of the node made by Create: "<name>/Show" (the button),
// "<name>/Disp" (the count panel) and "<name>/Count" (inside it).
class LikeCountButton : public engine::Behaviour {
 public:
  static LikeCountButton& Create(engine::Node& parent, std::string name, engine::Rect rect);

  void Init(LikeCountFeed callBackLikeCount);
  void Update(float dt) override;

  bool isGotLikeCount() const { return isGotLikeCount_; }

  engine::NodeRef showButton, likeCountText, disp;
  // The rewarded video source (the game's own by default); without one the button stays disabled.
  std::shared_ptr<shell::RewardedAd> rewardedAdController;

 private:
  void Reveal();

  std::shared_ptr<engine::MainThreadQueue> callbacks = std::make_shared<engine::MainThreadQueue>();
  bool isGotLikeCount_ = false;
};

}  // namespace doodle::roster
