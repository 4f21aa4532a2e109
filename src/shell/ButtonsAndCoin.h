#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"

namespace doodle::shell {

// The coins of a result screen: 20, or 70 after one rewarded video, paid once on the way out.
class ButtonsAndCoin : public engine::Behaviour {
 public:
  static constexpr int kBaseReward = 20;
  static constexpr int kVideoReward = 50;

  engine::ui::Button* RewardsVideoButton = nullptr;
  engine::Node* EarnRewardsDisp = nullptr;

  void Start() override;
  void Update(float dt) override;
  void OnClickRewardsVideoButton();
  void OnClickGoToTitleButton();
  int gettingCoins() const { return _gettingCoins; }

 private:
  int _gettingCoins = kBaseReward;
  bool videoWatched_ = false;
  bool paid_ = false;
};

}  // namespace doodle::shell
