#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "engine/Physics.h"
#include "strategy/Damageable.h"
#include "strategy/StrategyTypes.h"
#include "strategy/UnitClip.h"

namespace doodle::strategy {

class StrategyBattle;

// A unit's template: its body and the strength of its impulses.
struct UnitDef {
  engine::Vec2 halfSize{0.4f, 0.4f};
  float mass = 1;
  // One step forward and one knock-back.
  float movePower = 3;
  // At death: up, and towards the camera (−z in the old scene, +depth here).
  WorldPos BlowAwayVector3{0, 8, -5};
  // The special move's projectile: its radius and the size of its push along the unit's way.
  float shotRadius = 0.25f;
  float shotMass = 0.2f;
  float shotForce = 2.4f;
};

// One summoned character on the lane. It fills its gauge from its side's frame updates, acts when
// the gauge is full and reacts to hits; every step of an action waits for a check point of its clip.
class CharaForStrategy {
 public:
  struct actionMater {
    static constexpr float max = 70;
    float _now = 0;
    void Add(float value) { _now += value; }
    bool IsMax() const { return _now >= max; }
    void Consume() { _now -= max; }
  };
  using OnDead = std::function<void(CharaForStrategy&)>;
  using Step = std::function<void()>;

  CharaForStrategy(StrategyBattle& battle, uint64_t serial, const UnitDef& def, Side side, bool isBoss,
                   engine::BodyId body);
  CharaForStrategy(const CharaForStrategy&) = delete;
  CharaForStrategy& operator=(const CharaForStrategy&) = delete;

  void Init(core::CharactorPtr charactor, OnDead onDead, float vectorX, std::function<int()> getFriendsInAAortieCount);

  void ElapsedTimeSecond(float elapsedTimeSecond, float beyondShiki);
  void move(Step callback);
  void ActiveHissatsu();
  void HeatUp(float rate);
  const core::CharactorPtr& GetCharactor() const { return _charactor; }

  // Begin and end of a touch with an object of the other side that takes damage. Touches are
  // counted per object, so one leaving falls back to another still touching.
  void ContactEnemy(Entity enemy);
  void DistantEnemy(Entity enemy);
  bool IsEnemyInContact() const;

  void Attacked(const core::CharactorPtr& attacker);
  void AttackedHissatsu(const core::CharactorPtr& attacker);
  void OnAnimationCheckPoint();
  void BlowAway();
  void Dead();

  // The animator: advances the clip and raises its check points.
  void AdvanceClip(float dt);
  // The flight towards the camera, stopped by the wall behind it.
  void AdvanceDepth(float dt);

  Entity Id() const { return {EntityKind::Unit, serial_}; }
  Side GetSide() const { return side_; }
  bool IsBoss() const { return isBoss_; }
  bool IsDead() const { return _isDead; }
  bool IsActioning() const { return isActioning; }
  bool IsDestroyed() const { return destroyed_; }
  void MarkDestroyed() { destroyed_ = true; }
  engine::BodyId Body() const { return body_; }
  const Damageable& GetDamageable() const { return damageable_; }
  const UnitDef& Def() const { return def_; }
  UnitClip Clip() const { return clip_; }
  float ClipTime() const { return clipTime_; }
  float Gauge() const { return _actionMater._now; }
  size_t QueuedSteps() const { return onAnimationCheckPointActions.size(); }
  Entity EnemyInContact() const;
  // Metres towards the camera, and the turn about the upright axis (radians) while flying.
  float Depth() const { return depth_; }
  float Spin() const { return spin_; }
  bool HitTheWall() const { return hitWall_; }
  float VectorX() const { return _vectorX; }

 private:
  void ChooseAction();
  void Attack(Step finish);
  void TakeDamage(int32_t damage, core::Const::DamageType type, Step callback);
  void dead(Step callback);
  void Trigger(UnitClip clip);
  void RunQueue(std::vector<Step> steps);
  WorldPos Position() const;
  float Lead(const core::CharactorPtr& attacker) const;

  StrategyBattle& battle_;
  uint64_t serial_;
  UnitDef def_;
  Side side_;
  bool isBoss_;
  engine::BodyId body_;
  Damageable damageable_;

  core::CharactorPtr _charactor;
  float _vectorX = 1;
  OnDead _onDead;
  std::function<int()> getFriendsInAAortieCount;
  actionMater _actionMater;
  bool isActioning = false;
  Entity _enemyInContact;
  std::vector<std::pair<Entity, int>> touching_;
  std::vector<Step> onAnimationCheckPointActions;
  bool _isDead = false;
  bool destroyed_ = false;

  UnitClip clip_ = UnitClip::Idle;
  float clipTime_ = 0;
  int nextCheckPoint_ = 0;
  uint64_t clipSerial_ = 0;

  float depth_ = 0;
  float depthVelocity_ = 0;
  float spin_ = 0;
  float spinVelocity_ = 0;
  bool hitWall_ = false;
};

}  // namespace doodle::strategy
