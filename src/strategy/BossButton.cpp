/*
 * Takes a boss through waiting and being out. While it waits, ElapsedTimeSecond fills a gauge up
 * to 1, and a full gauge lets Sotie pass the shared boss record to the sortie callback; from then
 * on the same clock drains its life until SotieEnd puts it back to waiting. Init has to run first,
 * since it supplies the record, the callbacks and the fill rate.
 */
#include "strategy/BossButton.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "core/Arithmetic.h"

namespace doodle::strategy {

namespace {

// Doubles in 64 bits and caps the result, so 1,500,000,000 gives 2,147,483,647 instead of
// overflowing.
int32_t Doubled(int32_t value) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{value} * 2, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void BossButton::Init(const core::Charactor& boss, std::function<void(const core::CharactorPtr&)> sotie,
                      std::function<void()> hissatsuFire) {
  _boss = std::make_shared<core::Charactor>(boss);
  _boss->maxHitPoint = Doubled(_boss->maxHitPoint);
  _boss->hitPoint = Doubled(_boss->hitPoint);
  _boss->hissatsuAttackPoint = Doubled(_boss->hissatsuAttackPoint);
  _boss->diffencePoint = Doubled(_boss->diffencePoint);
  _sotie = std::move(sotie);
  hissatsuFire_ = std::move(hissatsuFire);
  const float total = _boss->GetTotalPoint();
  // A total of 0 or less never comes from generation; such a boss simply never fills its gauge.
  _increaseBossMaterPerSecond = total > 0 ? 1.0f / FirstWaitSeconds(total) : 0.0f;
  Reset();
}

void BossButton::Reset() {
  mode_ = Mode::Waiting;
  _bossMaterRate = 0;
  hpMaterTarget_ = 1;
  _hissatsuRemainCount = HissatsuCountFor(_boss ? _boss->hissatsuHatsudoRate : 0);
}

bool BossButton::IsHissatsuPressable() const {
  return mode_ == Mode::Out && _hissatsuRemainCount > 0 && _boss && _boss->hitPoint > 0;
}

void BossButton::ElapsedTimeSecond(float dt) {
  if (!_boss) return;
  if (mode_ == Mode::Waiting) {
    _bossMaterRate = std::clamp(_bossMaterRate + _increaseBossMaterPerSecond * dt, 0.0f, 1.0f);
    return;
  }
  deletedHitPoint += dt * kDrainPerSecond;
  // Life goes down in whole points and the rest is carried over: 1.6 takes 2 points and leaves
  // -0.4 for later frames to make up.
  if (deletedHitPoint > 1) {
    const int32_t n = core::RoundHalfEvenToInt32(static_cast<double>(deletedHitPoint));
    _boss->DeleteHitPoint(n);
    deletedHitPoint -= static_cast<float>(n);
  }
  hpMaterTarget_ = _boss->GetRemainHitPointRate();
}

bool BossButton::Sotie() {
  if (!IsSotiePressable()) return false;
  _increaseBossMaterPerSecond *= kLaterWaitFactor;
  // The same record serves every sortie, so life lost last time is refilled before the callback
  // gets it.
  _boss->hitPoint = _boss->maxHitPoint;
  mode_ = Mode::Out;
  deletedHitPoint = 0;
  hpMaterTarget_ = 1;
  _sotie(_boss);
  return true;
}

bool BossButton::Hissatsu() {
  if (!IsHissatsuPressable()) return false;
  hissatsuFire_();
  --_hissatsuRemainCount;
  return true;
}

}  // namespace doodle::strategy
