/*
 * Runs an automatic battle between the areas' fighters as a chain of queued steps. NextAttack
 * picks an attacker and a target; a hit goes through PlayAttack, Strike, PlayDamage and
 * AfterAttack back to NextAttack, while a miss returns there directly. When no attacker is left,
 * Round hands out new action points. The presenter drives the timing: the battle stands still
 * until it runs the continuation it was given. Fighters are referred to by their index in
 * fighters_, so the dead are flagged and not removed.
 */
#include "samepicture/TheSameBattle.h"

#include <algorithm>
#include <limits>

#include "core/Arithmetic.h"
#include "engine/Log.h"

namespace doodle::samepicture {
namespace {

// A damage beyond the 32-bit range is the largest one, not the smallest.
int32_t DamageOf(float raw) {
  // The limit is the largest float below 2^31, so a smaller value converts without overflow. Weak
  // or negative results are raised to 10.
  if (raw >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  return std::max(10, core::TruncateToInt32(raw));
}

// Adds in 64 bits and stops at the 32-bit maximum, so long battles cannot wrap a value to
// negative.
int32_t Grown(int32_t value, int32_t by) {
  const int64_t grown = static_cast<int64_t>(value) + by;
  return static_cast<int32_t>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TheSameBattle::TheSameBattle(const Areas& areas, TheSameBattlePresenter& presenter, Options options)
    : presenter_(presenter),
      random_(options.random ? *options.random : engine::Random::Global()),
      shuffle_(options.shuffle ? *options.shuffle : ownShuffle_) {
  for (int area = 0; area < PLAYER_AREA_COUNT; ++area)
    for (const auto& c : areas[static_cast<size_t>(area)])
      if (c) fighters_.push_back(Fighter{c, area});
}

bool TheSameBattle::IsArrive(int area) const {
  return std::any_of(fighters_.begin(), fighters_.end(),
                     [area](const Fighter& f) { return f.alive && f.area == area; });
}

int TheSameBattle::LivingAreaCount() const {
  int count = 0;
  for (int area = 0; area < PLAYER_AREA_COUNT; ++area) count += IsArrive(area) ? 1 : 0;
  return count;
}

void TheSameBattle::Start() {
  // Begin calls this too; the flag keeps a separate earlier Start from being repeated.
  if (started_) return;
  started_ = true;
  MarkLostAreas();
}

void TheSameBattle::Begin() {
  Start();
  if (rounds_ > 0 || finished_) return;
  Continue(Step::NextAttack);
}

void TheSameBattle::Continue(Step step) {
  queued_ = step;
  // A presenter may run its continuation at once, inside PlayAttack or PlayDamage. The step is
  // then only queued and the loop below takes it up, so the stack does not grow with the battle.
  if (running_) return;
  running_ = true;
  while (queued_ != Step::None) {
    const Step next = queued_;
    queued_ = Step::None;
    Execute(next);
  }
  running_ = false;
}

void TheSameBattle::Execute(Step step) {
  switch (step) {
    case Step::Round: Round(); break;
    case Step::NextAttack: NextAttack(); break;
    case Step::Strike: Strike(); break;
    case Step::AfterAttack: AfterAttack(); break;
    case Step::None: break;
  }
}

void TheSameBattle::Round() {
  if (rounds_ >= kMaxBattleRounds) return FinishByBound();
  ++rounds_;
  for (Fighter& f : fighters_) {
    if (!f.alive) continue;
    f.actionPoint = Grown(f.actionPoint, f.charactor->maxSpeedPoint);
    f.charactor->attackPoint = Grown(f.charactor->attackPoint, kGrowthPerRound);
    f.charactor->hissatsuAttackPoint = Grown(f.charactor->hissatsuAttackPoint, kGrowthPerRound);
  }
  attackers_.clear();
  for (size_t i = 0; i < fighters_.size(); ++i)
    if (fighters_[i].alive && fighters_[i].actionPoint >= ACTION_THRESHOLD) attackers_.push_back(i);
  // Most points act first, ties in fighter order. Points 120, 90, 120 sort to 0, 2, 1, are
  // reversed to 1, 2, 0 and are popped as 0, 2, 1.
  std::stable_sort(attackers_.begin(), attackers_.end(),
                   [this](size_t a, size_t b) { return fighters_[a].actionPoint > fighters_[b].actionPoint; });
  std::reverse(attackers_.begin(), attackers_.end());  // taken from the back
  queued_ = Step::NextAttack;
}

void TheSameBattle::NextAttack() {
  if (finished_) return;
  if (LivingAreaCount() < 2) {
    int winner = -1;
    for (int area = 0; area < PLAYER_AREA_COUNT; ++area)
      if (IsArrive(area)) winner = area;
    return Finish(winner);
  }
  while (!attackers_.empty() && !fighters_[attackers_.back()].alive) attackers_.pop_back();
  // Fighters knocked out since the round began have just been dropped from the back.
  if (attackers_.empty()) {
    queued_ = Step::Round;
    return;
  }
  attacker_ = attackers_.back();
  attackers_.pop_back();
  Fighter& attacker = fighters_[attacker_];

  std::vector<size_t> targets;
  for (size_t i = 0; i < fighters_.size(); ++i)
    if (fighters_[i].alive && fighters_[i].area != attacker.area) targets.push_back(i);
  // The list cannot be empty: the attacker is alive and at least two areas still live.
  target_ = targets[static_cast<size_t>(shuffle_.Range(0, static_cast<int32_t>(targets.size())))];
  ++attacks_;

  const float v = random_.Value();
  const int32_t a = random_.Range(0, 100);
  const int32_t b = random_.Range(0, 100);
  targetDestroyed_ = false;
  if (!Lands(v, a, b, *attacker.charactor, *fighters_[target_].charactor)) {
    // A miss pays for its turn here, a hit in AfterAttack.
    attacker.actionPoint -= ACTION_THRESHOLD;
    queued_ = Step::NextAttack;
    return;
  }
  isHissatsu_ = random_.Range(0, 100) < attacker.charactor->hissatsuHatsudoRate;
  presenter_.PlayAttack(attacker_, target_, isHissatsu_, core::Continuation([this] { Continue(Step::Strike); }));
}

void TheSameBattle::Strike() {
  const core::Charactor& attacker = *fighters_[attacker_].charactor;
  Fighter& target = fighters_[target_];
  // Both are drawn even for a special attack, which then draws a third; skipping them would shift
  // the later random numbers.
  const float r1 = random_.Range(0.5f, 1.5f);
  const float r2 = random_.Range(0.5f, 1.5f);
  const int32_t damage = isHissatsu_ ? HissatsuDamage(random_.Range(0.5f, 1.5f), attacker.hissatsuAttackPoint)
                                     : NormalDamage(r1, r2, attacker.attackPoint, target.charactor->diffencePoint);
  target.charactor->DeleteHitPoint(damage);
  targetDestroyed_ = target.charactor->hitPoint <= 0;
  presenter_.PlayDamage(attacker_, target_, damage, targetDestroyed_,
                        core::Continuation([this] { Continue(Step::AfterAttack); }));
}

void TheSameBattle::AfterAttack() {
  fighters_[attacker_].actionPoint -= ACTION_THRESHOLD;
  if (targetDestroyed_) {
    // The target counts as alive until its damage has been played, so IsArrive changes here and
    // not in Strike.
    fighters_[target_].alive = false;
    engine::Log::Message(fighters_[target_].charactor->name + " is Destroy");
  }
  MarkLostAreas();
  queued_ = Step::NextAttack;
}

void TheSameBattle::MarkLostAreas() {
  for (int area = 0; area < PLAYER_AREA_COUNT; ++area) {
    auto& lost = lost_[static_cast<size_t>(area)];
    // The flag limits OnAreaLost to one call per area.
    if (lost || IsArrive(area)) continue;
    lost = true;
    presenter_.OnAreaLost(area);
  }
}

void TheSameBattle::Finish(int winner) {
  finished_ = true;
  winner_ = winner;
  attackers_.clear();
  presenter_.OnBattleEnd(winner);
}

void TheSameBattle::FinishByBound() {
  // Each area's remaining hit points over its fighters' maximum.
  std::array<double, PLAYER_AREA_COUNT> remain{}, most{};
  for (const Fighter& f : fighters_) {
    if (!f.alive) continue;
    remain[static_cast<size_t>(f.area)] += std::max(f.charactor->hitPoint, 0);
    most[static_cast<size_t>(f.area)] += std::max(f.charactor->maxHitPoint, 1);
  }
  auto share = [&](int area) { return remain[static_cast<size_t>(area)] / most[static_cast<size_t>(area)]; };
  int winner = -1;
  // With 50 of 100 points against 40 of 50, the second area wins by 0.8 to 0.5. A tie keeps the
  // lower index.
  for (int area = 0; area < PLAYER_AREA_COUNT; ++area)
    if (IsArrive(area) && (winner < 0 || share(area) > share(winner))) winner = area;
  engine::Log::Warning("same-picture battle: no fighter finished it in " + std::to_string(kMaxBattleRounds) +
                       " rounds; area " + std::to_string(winner + 1) + " keeps the most hit points");
  endedByBound_ = true;
  // The other areas must be dead before MarkLostAreas, so their loss is reported ahead of the end.
  for (Fighter& f : fighters_)
    if (f.area != winner) f.alive = false;
  MarkLostAreas();
  Finish(winner);
}

bool TheSameBattle::Lands(float v, int32_t a, int32_t b, const core::Charactor& attacker,
                          const core::Charactor& target) {
  // A v above 0.7 misses whatever the rates. With v 0.5, a 60 against hit rate 80 and b 30 against
  // dodge rate 20, the attack lands.
  return !(v > 0.7f || a >= attacker.hitRate || b < target.dodgeRate);
}

int32_t TheSameBattle::NormalDamage(float r1, float r2, int32_t attackPoint, int32_t diffencePoint) {
  // With both factors at 1, attack 50 against 40 gives 100 - 28 = 72; attack 10 gives -8, raised
  // to 10.
  return DamageOf(r1 * static_cast<float>(attackPoint) * 2.0f - r2 * static_cast<float>(diffencePoint) * 0.7f);
}

int32_t TheSameBattle::HissatsuDamage(float r3, int32_t hissatsuAttackPoint) {
  return DamageOf(r3 * static_cast<float>(hissatsuAttackPoint) * 2.0f);
}

}  // namespace doodle::samepicture
