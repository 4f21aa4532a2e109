#pragma once

#include <cstdint>
#include <functional>

#include "core/Charactor.h"

namespace doodle::strategy {

// The boss panel: the gauge that fills while the boss waits, the sortie, the drain while it is
// out and the special moves it has left.
class BossButton {
 public:
  enum class Mode { Waiting, Out };
  static constexpr float kDrainPerSecond = 30;
  // Every later wait is 1 / 0.7 times the one before.
  static constexpr float kLaterWaitFactor = 0.7f;

  // The boss record is copied, then its life, special-move attack and defence are doubled.
  void Init(const core::Charactor& boss, std::function<void(const core::CharactorPtr&)> sotie,
            std::function<void()> hissatsuFire);
  void ElapsedTimeSecond(float dt);
  bool IsSotiePressable() const { return mode_ == Mode::Waiting && _bossMaterRate >= 1; }
  bool IsHissatsuPressable() const;
  // Both re-check their button's rule; false when it does not hold.
  bool Sotie();
  bool Hissatsu();
  // Back to waiting (the boss died).
  void SotieEnd() { Reset(); }

  Mode GetMode() const { return mode_; }
  const core::CharactorPtr& Boss() const { return _boss; }
  float BossMaterRate() const { return _bossMaterRate; }
  float IncreaseBossMaterPerSecond() const { return _increaseBossMaterPerSecond; }
  int32_t HissatsuRemainCount() const { return _hissatsuRemainCount; }
  // The boss life meter's target.
  float HpMaterTarget() const { return hpMaterTarget_; }

  static int32_t HissatsuCountFor(int32_t hissatsuHatsudoRate) { return hissatsuHatsudoRate / 5 + 2; }
  // Seconds for the gauge of a boss whose doubled record has this total.
  static float FirstWaitSeconds(float total) { return total * 10; }

 private:
  void Reset();

  core::CharactorPtr _boss;
  Mode mode_ = Mode::Waiting;
  float _bossMaterRate = 0;
  float _increaseBossMaterPerSecond = 0;
  int32_t _hissatsuRemainCount = 0;
  float deletedHitPoint = 0;
  float hpMaterTarget_ = 1;
  std::function<void(const core::CharactorPtr&)> _sotie;
  std::function<void()> hissatsuFire_;
};

}  // namespace doodle::strategy
