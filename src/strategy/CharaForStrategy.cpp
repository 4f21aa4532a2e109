/*
 * Drives one unit in a battle: its action gauge, its choice between moving, attacking and a
 * special move, the blows it takes and its death. An action starts a clip and queues steps;
 * AdvanceClip runs those steps as the clip passes its check points, and the closing step clears
 * isActioning so the gauge can fill again. Blows and death cut into this by starting their own
 * clip and changing the same queue. Init must come before any update, because the rest reads the
 * character record unchecked.
 */
#include "strategy/CharaForStrategy.h"

#include <algorithm>
#include <cmath>

#include "core/Const.h"
#include "strategy/StrategyBattle.h"
#include "strategy/StrategyDamage.h"

namespace doodle::strategy {

namespace {

// The angular impulse of a blow is ten times the blow; in metres and kilograms that would spin a
// unit hundreds of turns a second, so it is taken at this fraction.
constexpr float kSpinImpulseScale = 0.01f;
// The wall's drag on a unit that hit it, and the drag's effect on the flight towards the camera.
constexpr float kWallDrag = 5;

}  // namespace

CharaForStrategy::CharaForStrategy(StrategyBattle& battle, uint64_t serial, const UnitDef& def, Side side, bool isBoss,
                                   engine::BodyId body)
    : battle_(battle), serial_(serial), def_(def), side_(side), isBoss_(isBoss), body_(body) {}

void CharaForStrategy::Init(core::CharactorPtr charactor, OnDead onDead, float vectorX,
                            std::function<int()> getFriends) {
  _charactor = charactor ? std::move(charactor) : core::Const::GetSampleChara(1);
  _onDead = std::move(onDead);
  _vectorX = vectorX;
  getFriendsInAAortieCount = std::move(getFriends);
  StrategyBattle* battle = &battle_;
  const uint64_t serial = serial_;
  // The handlers hold the serial instead of this and look the unit up at each blow, so a blow that
  // arrives after the unit has gone does nothing.
  damageable_.Init(
      [battle, serial](const core::CharactorPtr& attacker) {
        if (CharaForStrategy* self = battle->FindUnit(serial)) self->Attacked(attacker);
      },
      [battle, serial](const core::CharactorPtr& attacker) {
        if (CharaForStrategy* self = battle->FindUnit(serial)) self->AttackedHissatsu(attacker);
      });
}

WorldPos CharaForStrategy::Position() const {
  const engine::Vec2 p = battle_.World().Position(body_);
  return {p.x, p.y, depth_};
}

void CharaForStrategy::ElapsedTimeSecond(float dt, float beyondShiki) {
  if (_isDead) return;
  // Catches life that ran out without a blow. The flag is set after dead() and stays set until the
  // death step clears it.
  if (_charactor->hitPoint <= 0) {
    dead([this] { isActioning = false; });
    isActioning = true;
    return;
  }
  if (isActioning) return;
  // The gauge fills at least 1.5 times the unit's speed: a beyondShiki of 50 or less gives 1.5,
  // and 100 gives 2.
  const float factor = std::max(beyondShiki / 100.0f, 0.5f) + 1.0f;
  _actionMater.Add(factor * (static_cast<float>(_charactor->maxSpeedPoint) * dt));
  if (!_actionMater.IsMax()) return;
  // Set before choosing, because a special move finishes inside ChooseAction; set afterwards, the
  // flag would stay on with no step queued to clear it.
  isActioning = true;
  _actionMater.Consume();
  ChooseAction();
}

void CharaForStrategy::ChooseAction() {
  Step finish = [this] { isActioning = false; };
  engine::Random& random = battle_.Rand();
  // Both rolls must pass, so a rate of 20 gets here in about one choice out of ten.
  if (random.Range(0, 100) < _charactor->hissatsuHatsudoRate && random.Range(0, 100) < 50) {
    bool fire = IsEnemyInContact();
    if (!fire) {
      const int32_t r3 = random.Range(0, 100);
      const float x = std::pow(static_cast<float>(getFriendsInAAortieCount ? getFriendsInAAortieCount() : 0), 0.8f);
      // Without an enemy in contact, more friends make the special rarer: up to one friend keeps
      // the threshold at 40, while 32 friends give x = 16 and a threshold of 2.5. Capping x at 40
      // holds the threshold at 1 or above, so a roll of 0 still fires.
      const float threshold = x < 1 ? 40.0f : 40.0f / std::min(x, 40.0f);
      fire = threshold > static_cast<float>(r3);
    }
    if (fire) {
      ActiveHissatsu();
      finish();
      return;
    }
  }
  if (IsEnemyInContact())
    Attack(std::move(finish));
  else
    move(std::move(finish));
}

void CharaForStrategy::move(Step callback) {
  battle_.World().ApplyImpulse(body_, {_vectorX * def_.movePower, 0});
  Trigger(UnitClip::Move);
  onAnimationCheckPointActions = {std::move(callback)};
}

void CharaForStrategy::Attack(Step finish) {
  // The target is looked up when the blow lands, not when the swing starts, so an enemy that left
  // meanwhile is replaced by another one in contact, or the blow hits nothing.
  Step impact = [this] {
    const Entity enemy = EnemyInContact();
    if (const Damageable* target = battle_.DamageableOf(enemy)) target->Attacked(_charactor);
  };
  if (_isDead) return;
  onAnimationCheckPointActions = {std::move(impact), std::move(finish)};
  Trigger(UnitClip::Attack);
}

// Starts no clip and queues no step; everything happens at once, and the caller frees the unit
// itself.
void CharaForStrategy::ActiveHissatsu() {
  if (_isDead) return;
  battle_.FireShot(*this);
  const engine::Vec2 half = def_.halfSize;
  WorldPos at = Position();
  at.y += half.y * 2;
  const bool japanese = battle_.Language() == core::LANGUAGE::JAPANESE;
  const std::string text = _charactor->hissatsuwazaName && !_charactor->hissatsuwazaName->empty()
                               ? *_charactor->hissatsuwazaName
                               : (japanese ? "やー" : "Yeah");
  battle_.Presenter().ShowHissatsuBubble(text, at);
}

void CharaForStrategy::HeatUp(float rate) { _charactor->HeatUp(rate); }

// Touches are counted per enemy, since one enemy can begin several before ending any: after two
// begins and one end it is still in contact. The newest touch becomes the current target.
void CharaForStrategy::ContactEnemy(Entity enemy) {
  auto found = std::find_if(touching_.begin(), touching_.end(), [&](const auto& t) { return t.first == enemy; });
  if (found == touching_.end())
    touching_.emplace_back(enemy, 1);
  else
    ++found->second;
  _enemyInContact = enemy;
}

void CharaForStrategy::DistantEnemy(Entity enemy) {
  auto found = std::find_if(touching_.begin(), touching_.end(), [&](const auto& t) { return t.first == enemy; });
  if (found != touching_.end() && --found->second <= 0) touching_.erase(found);
  if (!(_enemyInContact == enemy)) return;
  _enemyInContact = {};
  // The latest enemy still touching takes over.
  for (auto it = touching_.rbegin(); it != touching_.rend(); ++it)
    if (battle_.Exists(it->first)) {
      _enemyInContact = it->first;
      return;
    }
}

bool CharaForStrategy::IsEnemyInContact() const { return battle_.Exists(EnemyInContact()); }

// The enemy in contact, or, when that one is gone before its touch ended, the latest one left.
Entity CharaForStrategy::EnemyInContact() const {
  if (battle_.Exists(_enemyInContact)) return _enemyInContact;
  for (auto it = touching_.rbegin(); it != touching_.rend(); ++it)
    if (battle_.Exists(it->first)) return it->first;
  return {};
}

float CharaForStrategy::Lead(const core::CharactorPtr& attacker) const {
  return StrategyDamage::Lead(*attacker, *_charactor);
}

// A blow marks a living unit busy even if it misses; the dodge or damage step frees it again. With
// a chance of 70, rolls from 70 up miss.
void CharaForStrategy::Attacked(const core::CharactorPtr& attacker) {
  if (!_isDead) isActioning = true;
  const int32_t chance = StrategyDamage::HitChance(*attacker, *_charactor);
  if (battle_.Rand().Range(0, 100) >= chance) {
    // A dead unit keeps its queue: its last step reports the death.
    if (_isDead) return;
    Trigger(UnitClip::Dodge);
    // Replaces the queue, so a dodge cancels the steps of the action it interrupted, whereas
    // TakeDamage keeps them.
    onAnimationCheckPointActions = {[this] { isActioning = false; }};
    return;
  }
  const StrategyHit hit = StrategyDamage::Strike(*attacker, *_charactor, Lead(attacker));
  TakeDamage(hit.damage, hit.type, [this] { isActioning = false; });
}

// No hit roll here: a special move cannot be dodged.
void CharaForStrategy::AttackedHissatsu(const core::CharactorPtr& attacker) {
  const StrategyHit hit = StrategyDamage::Hissatsu(*attacker, *_charactor, Lead(attacker));
  TakeDamage(hit.damage, hit.type, [this] { isActioning = false; });
}

void CharaForStrategy::TakeDamage(int32_t damage, core::Const::DamageType type, Step callback) {
  WorldPos at = Position();
  battle_.Presenter().ShowDamage(damage, at, type);
  at.y += 0.5f;
  at.z += 0.1f;
  battle_.Presenter().ShowEffect(StrategyEffect::UnitHit, at, 0);
  _charactor->DeleteHitPoint(damage);
  if (_charactor->hitPoint <= 0) {
    dead(std::move(callback));
    return;
  }
  // Pushes the unit back against its walking direction with the strength of one move.
  battle_.World().ApplyImpulse(body_, {-_vectorX * def_.movePower, 0});
  Trigger(UnitClip::Damage);
  // Added behind the steps of an interrupted action. A unit hit before its own blow landed still
  // has impact and finish queued, and they run first, at this clip's check points or at its end.
  onAnimationCheckPointActions.push_back(std::move(callback));
}

// Only the first call queues the death step, dropping whatever was waiting. Later calls just blow
// the body away again, and their callback is discarded.
void CharaForStrategy::dead(Step callback) {
  BlowAway();
  Trigger(UnitClip::Dead);
  if (!_isDead) {
    onAnimationCheckPointActions = {[this, callback = std::move(callback)] {
      callback();
      if (_onDead) _onDead(*this);
      // Comes last, so that the callback and the death handler still work on a unit that exists.
      battle_.DestroyUnit(*this);
    }};
  }
  _isDead = true;
}

void CharaForStrategy::Dead() {
  dead([] {});
}

// Rotation is unlocked first so that the angular impulse can turn the body. Depth and spin speeds
// add up over repeated blows: a v.z of -30 at mass 2 adds 15 to the depth speed.
void CharaForStrategy::BlowAway() {
  engine::PhysicsWorld& world = battle_.World();
  world.SetFixedRotation(body_, false);
  const WorldPos v = def_.BlowAwayVector3;
  world.ApplyImpulse(body_, {v.x, v.y});
  world.ApplyAngularImpulse(body_, 10 * v.z * kSpinImpulseScale * _vectorX);
  // The old scene's camera looks along +z, so −z is towards it.
  depthVelocity_ += -v.z / def_.mass;
  spinVelocity_ += 10 * v.y * kSpinImpulseScale / def_.mass;
  hitWall_ = false;
}

// The physics world knows only x and y, so depth and spin are moved on here by hand, and
// Position() joins the depth to the body's place.
void CharaForStrategy::AdvanceDepth(float dt) {
  if (depthVelocity_ == 0 && spinVelocity_ == 0) return;
  if (hitWall_) depthVelocity_ /= 1 + dt * kWallDrag;
  depth_ += depthVelocity_ * dt;
  spin_ += spinVelocity_ * dt;
  if (depth_ < field::kWallDepth || hitWall_) return;
  // The wall behind the camera: stopped dead, upright, sinking slowly.
  depth_ = field::kWallDepth;
  depthVelocity_ = 0;
  spinVelocity_ = 0;
  spin_ = 0;
  hitWall_ = true;
  engine::PhysicsWorld& world = battle_.World();
  world.SetVelocity(body_, {0, 0});
  world.SetAngularVelocity(body_, 0);
  world.SetLinearDamping(body_, kWallDrag);
}

void CharaForStrategy::Trigger(UnitClip clip) {
  // A dying unit keeps its death clip; a state machine does not restart a state from itself.
  if (clip_ == UnitClip::Dead) return;
  clip_ = clip;
  clipTime_ = 0;
  nextCheckPoint_ = 0;
  // Lets AdvanceClip notice a restart even when the new clip is of the same kind.
  ++clipSerial_;
}

void CharaForStrategy::OnAnimationCheckPoint() {
  if (onAnimationCheckPointActions.empty()) return;
  // Moved out and erased before it runs, because a step may replace the whole queue, which would
  // destroy the function while it is executing.
  Step step = std::move(onAnimationCheckPointActions.front());
  onAnimationCheckPointActions.erase(onAnimationCheckPointActions.begin());
  step();
}

void CharaForStrategy::AdvanceClip(float dt) {
  if (clip_ == UnitClip::Idle) return;
  const UnitClipTiming timing = TimingOf(clip_);
  const uint64_t serial = clipSerial_;
  clipTime_ += dt;
  // One long frame can pass several check points: with points at 0.2 and 0.4, a first step of 0.5
  // runs both. The small tolerance absorbs rounding in the summed time.
  while (nextCheckPoint_ < timing.checkPointCount &&
         clipTime_ >= timing.checkPoints[static_cast<size_t>(nextCheckPoint_)] - 1e-5f) {
    ++nextCheckPoint_;
    OnAnimationCheckPoint();
    // A step may start another clip, or end the unit.
    if (destroyed_ || clipSerial_ != serial) return;
  }
  if (clipTime_ < timing.length - 1e-5f) return;
  // Goes idle before the leftover steps run, so the loop below can tell when one of them has
  // started a new clip and leave the rest to it.
  clip_ = UnitClip::Idle;
  // Steps left behind by an interrupted clip run now, in order, so the unit never stays busy.
  while (!onAnimationCheckPointActions.empty() && !destroyed_ && clip_ == UnitClip::Idle) OnAnimationCheckPoint();
}

}  // namespace doodle::strategy
