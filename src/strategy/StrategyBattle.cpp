/*
 * Runs one match in fixed frames. Tick advances the clock and both players, settles time-up and
 * the end, then lets the CPUs press, moves clips and flights, and steps the physics. Contacts
 * arrive in OnContact, which unpacks the two bodies' entities and passes hits on to units or
 * castles. Destroyed units and spent shots lose their bodies at once but stay in their lists until
 * Sweep at the end of the frame, so code still running on them keeps a valid object.
 */
#include "strategy/StrategyBattle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/FighterCheck.h"
#include "strategy/StrategyDamage.h"

namespace doodle::strategy {

namespace {

size_t IndexOf(Side side) { return side == Side::Left ? 0 : 1; }

Status CheckTeam(const std::vector<core::CharactorPtr>& team, const core::CharactorPtr& boss, const char* side) {
  const std::string name = side;
  if (team.empty() || team.size() > StrategyBattle::kMaxMembers)
    return Error{"the " + name + " team has " + std::to_string(team.size()) + " members, a side needs 1 to 5"};
  if (!boss) return Error{"the " + name + " side has no boss"};
  // A null member has to be caught before CheckStrategy, which is given the dereferenced
  // character. The first failure is returned and the rest go unchecked.
  for (const core::CharactorPtr& member : team) {
    if (!member) return Error{"the " + name + " team has an empty member"};
    if (Status s = core::FighterCheck::CheckStrategy(*member); !s) return s;
  }
  return core::FighterCheck::CheckStrategy(*boss);
}

// FNV-1a over the bytes of plain values.
class Hasher {
 public:
  template <class T>
  void Add(T value) {
    // The raw bytes go in, so T must have no padding, and 0.0f and -0.0f hash differently. Each
    // byte is mixed into the hash so far, which makes the order of the Add calls part of the
    // result.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) {
      hash_ ^= b;
      hash_ *= 1099511628211ull;
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

Status StrategyBattle::CheckDef(const StrategyBattleDef& def) {
  if (Status s = CheckTeam(def.charactorsLeft, def.bossLeft, "left"); !s) return s;
  if (Status s = CheckTeam(def.charactorsRight, def.bossRight, "right"); !s) return s;
  if (def.castleLifeLeft <= 0 || def.castleLifeRight <= 0)
    return Error{"castle lives are " + std::to_string(def.castleLifeLeft) + " and " +
                 std::to_string(def.castleLifeRight) + ", a castle needs at least 1"};
  if (def.timeLimit <= 0) return Error{"time limit is " + std::to_string(def.timeLimit) + ", it needs at least 1 s"};
  if (def.cpuConsecutiveWins < 0)
    return Error{"the CPU plans with " + std::to_string(def.cpuConsecutiveWins) + " wins, at least 0"};
  return {};
}

StrategyBattle::StrategyBattle(StrategyBattleDef def, StrategyPresenter& presenter, engine::Random& random)
    : def_(std::move(def)), presenter_(presenter), random_(random) {
  if (Status s = CheckDef(def_); !s) throw std::invalid_argument(s.message());
  world_.SetContactHandler([this](const engine::Contact& contact) { OnContact(contact); });
  BuildField();
  // Both players are created before either is initialised, because each Init takes callbacks
  // holding a pointer to the other.
  left_ = std::make_unique<StrategyPlayer>(*this);
  right_ = std::make_unique<StrategyPlayer>(*this);
  StrategyPlayer* left = left_.get();
  StrategyPlayer* right = right_.get();
  left_->Init({def_.charactorsLeft, Side::Left, def_.bossLeft, def_.castleLifeLeft,
               [right] { return right->GetShiki(); }, [right](float v) { right->AddShiki(v); }, def_.cpuLeft,
               def_.cpuConsecutiveWins});
  right_->Init({def_.charactorsRight, Side::Right, def_.bossRight, def_.castleLifeRight,
                [left] { return left->GetShiki(); }, [left](float v) { left->AddShiki(v); }, def_.cpuRight,
                def_.cpuConsecutiveWins});
}

// The handler captures this; removing it first keeps a contact reported during teardown from
// reaching a half-destroyed battle.
StrategyBattle::~StrategyBattle() { world_.SetContactHandler(nullptr); }

void StrategyBattle::BuildField() {
  engine::BodyDef ground;
  ground.kind = engine::BodyKind::Static;
  // Centre -0.5 and half height 0.5 put the top of the ground at y = 0, which is also where the
  // castles' bases stand.
  ground.position = {0, -0.5f};
  ground.halfSize = {field::kHalfLength + 4, 0.5f};
  ground.friction = 0.6f;
  ground.category = layer::Ground;
  ground.userData = Entity{EntityKind::Ground, 0}.Pack();
  groundBody_ = world_.Create(ground);

  for (Side side : {Side::Left, Side::Right}) {
    engine::BodyDef castle;
    castle.kind = engine::BodyKind::Static;
    castle.position = {side == Side::Left ? -field::kCastleX : field::kCastleX, field::kCastleHalfHeight};
    castle.halfSize = {field::kCastleHalfWidth, field::kCastleHalfHeight};
    castle.category = layer::Of(side);
    castle.mask = layer::LeftSide | layer::RightSide | layer::OpponentShot(side);
    // The side's number serves as the castle's serial; DamageableOf and OnContact turn it back
    // into a side.
    castle.userData = Entity{EntityKind::Castle, static_cast<uint64_t>(side)}.Pack();
    const size_t i = IndexOf(side);
    castleBodies_[i] = world_.Create(castle);
    const WorldPos at{castle.position.x, castle.position.y, 0};
    // The player is looked up when the hit comes, not here, since neither player exists yet when
    // the constructor calls BuildField.
    auto hit = [this, side, at](int32_t damage) {
      Player(side).DeleteLife(damage);
      presenter_.ShowDamage(damage, at, core::Const::DamageType::Invalid);
      presenter_.ShowEffect(StrategyEffect::CastleHit, at, 0);
    };
    castles_[i].Init([hit](const core::CharactorPtr& c) { hit(StrategyDamage::CastleStrike(*c)); },
                     [hit](const core::CharactorPtr& c) { hit(StrategyDamage::CastleHissatsu(*c)); });
  }
}

// Null means that nothing can be struck: the ground, a shot, or a unit that is unknown or already
// destroyed. Exists is built on this.
const Damageable* StrategyBattle::DamageableOf(Entity entity) const {
  switch (entity.kind) {
    case EntityKind::Unit: {
      const CharaForStrategy* unit = FindUnit(entity.serial);
      return unit ? &unit->GetDamageable() : nullptr;
    }
    case EntityKind::Castle:
      if (entity.serial == static_cast<uint64_t>(Side::Left)) return &castles_[0];
      if (entity.serial == static_cast<uint64_t>(Side::Right)) return &castles_[1];
      return nullptr;
    default: return nullptr;
  }
}

CharaForStrategy* StrategyBattle::FindUnit(uint64_t serial) const {
  const auto found = unitBySerial_.find(serial);
  return found == unitBySerial_.end() || found->second->IsDestroyed() ? nullptr : found->second;
}

CharaForStrategy& StrategyBattle::SpawnUnit(Side side, bool boss, engine::Vec2 at) {
  const UnitDef& unitDef = boss ? def_.boss : def_.unit;
  // Units and shots draw from one counter, so they never share a serial. The body carries it in
  // userData, which is how a contact finds its unit.
  const uint64_t serial = nextSerial_++;
  engine::BodyDef body;
  body.position = at;
  body.halfSize = unitDef.halfSize;
  body.mass = unitDef.mass;
  body.friction = 0.4f;
  body.fixedRotation = true;
  body.category = layer::Of(side);
  body.mask = layer::Ground | layer::LeftSide | layer::RightSide | layer::OpponentShot(side);
  body.userData = Entity{EntityKind::Unit, serial}.Pack();
  const engine::BodyId id = world_.Create(body);
  // Units are held by pointer, so the returned reference and the map entry survive growth of
  // units_. They end when Sweep removes the unit.
  units_.push_back(std::make_unique<CharaForStrategy>(*this, serial, unitDef, side, boss, id));
  unitBySerial_[serial] = units_.back().get();
  return *units_.back();
}

void StrategyBattle::FireShot(const CharaForStrategy& unit) {
  const UnitDef& unitDef = unit.Def();
  const engine::Vec2 from = world_.Position(unit.Body());
  // Half width plus radius starts the shot at the unit's edge instead of inside it: 0.4 + 0.25 =
  // 0.65 from the centre for the default unit.
  const float offset = unitDef.halfSize.x + unitDef.shotRadius;
  engine::BodyDef body;
  body.position = {unit.VectorX() > 0 ? from.x + offset : from.x - offset, 0.5f};
  body.radius = unitDef.shotRadius;
  body.mass = unitDef.shotMass;
  body.gravityScale = 0;
  body.bullet = true;
  body.fixedRotation = true;
  body.category = layer::ShotOf(unit.GetSide());
  body.mask = layer::Opponent(unit.GetSide());
  Hissatsu shot;
  shot.serial = nextSerial_++;
  body.userData = Entity{EntityKind::Shot, shot.serial}.Pack();
  shot.body = world_.Create(body);
  shot.side = unit.GetSide();
  shot._charactor = unit.GetCharactor();
  shot.hue = unit.GetCharactor()->hissatsuwazaColor;
  shot.radius = unitDef.shotRadius;
  const WorldPos at{body.position.x, body.position.y, unit.Depth()};
  presenter_.ShowEffect(StrategyEffect::ShotFired, at, shot.hue);
  // Speed is impulse over mass. With VectorX at 1 the default unit's shot gets 2.4 / 0.2 = 12, and
  // the default boss's 4.8 / 0.4 = 12 as well.
  world_.ApplyImpulse(shot.body, {unit.VectorX() * unitDef.shotForce, 0});
  shots_.push_back(std::move(shot));
}

void StrategyBattle::DestroyUnit(CharaForStrategy& unit) {
  if (unit.IsDestroyed()) return;
  // Marked before the body goes, so FindUnit already returns null should the removal report the
  // end of a touch.
  unit.MarkDestroyed();
  world_.Destroy(unit.Body());
  sweepNeeded_ = true;
}

void StrategyBattle::OnContact(const engine::Contact& contact) {
  if (_isBattleEnd) return;
  const Entity a = Entity::Unpack(contact.userA);
  const Entity b = Entity::Unpack(contact.userB);
  // Each body takes a turn as self, so it doesn't matter in which order the contact names the two.
  for (int pass = 0; pass < 2; ++pass) {
    const Entity self = pass == 0 ? a : b;
    const Entity other = pass == 0 ? b : a;
    if (self.kind == EntityKind::Shot && contact.begin) {
      auto shot =
          std::find_if(shots_.begin(), shots_.end(), [&](const Hissatsu& s) { return s.serial == self.serial; });
      if (shot == shots_.end() || shot->spent) continue;
      // Set before the hit is passed on, so a shot that touches two targets in one step strikes
      // only the first.
      shot->spent = true;
      // Copies: the hit may end a unit, never the shot's record.
      const core::CharactorPtr attacker = shot->_charactor;
      const float hue = shot->hue;
      world_.Destroy(shot->body);
      sweepNeeded_ = true;
      if (const Damageable* target = DamageableOf(other)) target->AttackedHissatsu(attacker);
      presenter_.ShowEffect(StrategyEffect::ShotHit, {contact.point.x, contact.point.y, 0}, hue);
      continue;
    }
    if (self.kind != EntityKind::Unit) continue;
    CharaForStrategy* unit = FindUnit(self.serial);
    if (!unit || (other.kind != EntityKind::Unit && other.kind != EntityKind::Castle)) continue;
    // The other unit may already be destroyed. It then has no side and a beginning touch is
    // ignored, while an ending one is still passed on so that this unit can let go of it.
    const Side otherSide = other.kind == EntityKind::Castle ? static_cast<Side>(other.serial)
                           : FindUnit(other.serial)         ? FindUnit(other.serial)->GetSide()
                                                            : Side::Invalid;
    if (contact.begin) {
      if (otherSide != Side::Invalid && otherSide != unit->GetSide()) unit->ContactEnemy(other);
    } else {
      unit->DistantEnemy(other);
    }
  }
}

void StrategyBattle::Start() {
  if (started_) return;
  started_ = true;
  timer_.Init(def_.timeLimit);
  StartCountDown();
  presenter_.PlayMusic();
  presenter_.SetMusicPitch(pitch_);
}

void StrategyBattle::StartCountDown() { countDown_ = {kCountDowns, 0, true}; }

void StrategyBattle::StepCountDown() {
  if (!countDown_.running) return;
  if (countDown_.index >= kCountDowns) {
    countDown_.running = false;
    return;
  }
  // With kCountDowns at 4, index 0 is shown once the remaining seconds read 3 or less, index 1 at
  // 2, and so on. At most one number is shown per frame.
  if (countDown_.next - 1 >= timer_.GetRemainTimeSecondInt()) {
    presenter_.ShowCountDown(countDown_.index, kCountDowns);
    --countDown_.next;
    ++countDown_.index;
  }
}

void StrategyBattle::Tick() {
  if (!started_) Start();
  if (_isBattleEnd) {
    // These ticks only count towards IsResultDue: 240 of them make the 4 s delay.
    ++afterEndFrames_;
    return;
  }
  ++frames_;
  timer_.ElapsedTimeSecond(kFrame);
  left_->ElapsedTimeSecond(kFrame);
  right_->ElapsedTimeSecond(kFrame);
  // Time-up is settled before the lives are looked at, so when both happen in one frame the
  // heat-up still counts in the result.
  if (timer_.Remain() <= 0) TimeUp();
  if (left_->GetLife() <= 0 || right_->GetLife() <= 0) EndBattle();
  // From the end frame on nothing moves: castles keep the lives the result reports.
  if (_isBattleEnd) return;

  StepCountDown();
  left_->RunCpu(kFrame);
  right_->RunCpu(kFrame);
  // Going by index and rereading the size keeps the loop valid if a clip's step spawns a unit,
  // which could invalidate iterators into units_.
  for (size_t i = 0; i < units_.size(); ++i)
    if (!units_[i]->IsDestroyed()) units_[i]->AdvanceClip(kFrame);
  for (size_t i = 0; i < units_.size(); ++i)
    if (!units_[i]->IsDestroyed()) units_[i]->AdvanceDepth(kFrame);
  // Castle damage dealt from here on is noticed by the life check of the next tick.
  world_.Step();
  AgeShots();
  Sweep();
}

int StrategyBattle::Advance(float dt) {
  if (!(dt > 0)) return 0;
  accumulator_ += dt;
  int frames = 0;
  // The slack lets a sum that rounding left just short of a frame still count as one. A dt of 0.04
  // runs two frames and keeps about 0.0067 for the next call.
  while (accumulator_ >= kFrame * 0.999f) {
    accumulator_ -= kFrame;
    Tick();
    ++frames;
  }
  // A frame taken through the slack can leave a tiny negative rest, which is dropped here.
  if (accumulator_ < 0) accumulator_ = 0;
  return frames;
}

void StrategyBattle::TimeUp() {
  left_->HeatUp();
  right_->HeatUp();
  ++heatUps_;
  // The pitch compounds: 1, then 1.2, then 1.44.
  pitch_ *= kTempoUp;
  presenter_.SetMusicPitch(pitch_);
  // Each further period lasts 60 s, whatever the first time limit was, and they repeat until a
  // castle falls.
  timer_.Init(kHeatUpSeconds);
  StartCountDown();
}

void StrategyBattle::EndBattle() {
  _isBattleEnd = true;
  countDown_.running = false;
  presenter_.ShowEndDisp();
  presenter_.StopMusic();
  StrategyBattleResult result;
  const int32_t leftLife = left_->GetLife();
  const int32_t rightLife = right_->GetLife();
  // Equal lives, both castles down in one frame included, go to the left.
  result.winner = leftLife < rightLife ? Winner::winnerRight : Winner::winnerLeft;
  result.yourRemainLife = rightLife;
  result.lives = {leftLife, rightLife};
  result.heatUps = heatUps_;
  result.summoned = {left_->SummonedCount(), right_->SummonedCount()};
  result.levels = {left_->Level(), right_->Level()};
  result.frames = frames_;
  // Worked out from the frame count, so no rounding adds up: 90 frames give 1.5.
  result.seconds = static_cast<double>(frames_) / 60.0;
  result_ = result;
}

void StrategyBattle::AgeShots() {
  for (Hissatsu& shot : shots_) {
    // The body of a spent shot is already destroyed, so its position must not be read.
    if (shot.spent) continue;
    shot.age += kFrame;
    const float x = world_.Position(shot.body).x;
    if (shot.age >= field::kShotLifetimeSeconds || std::abs(x) > field::kShotLimitX) {
      shot.spent = true;
      world_.Destroy(shot.body);
      sweepNeeded_ = true;
    }
  }
}

void StrategyBattle::Sweep() {
  if (!sweepNeeded_) return;
  sweepNeeded_ = false;
  std::erase_if(shots_, [](const Hissatsu& shot) { return shot.spent; });
  // The map entries go first, because their key is read from the units that the next statement
  // frees.
  for (const auto& unit : units_)
    if (unit->IsDestroyed()) unitBySerial_.erase(unit->Id().serial);
  std::erase_if(units_, [](const std::unique_ptr<CharaForStrategy>& unit) { return unit->IsDestroyed(); });
}

uint64_t StrategyBattle::StateHash() const {
  // The waiting time in accumulator_ is left out, so battles fed with different time slices can be
  // compared at the same frame.
  Hasher h;
  h.Add(frames_);
  h.Add(timer_.Remain());
  h.Add(heatUps_);
  h.Add(_isBattleEnd);
  for (const StrategyPlayer* side : {left_.get(), right_.get()}) {
    h.Add(side->GetLife());
    h.Add(side->ResourcePoint());
    h.Add(side->Level());
    h.Add(side->GetShiki());
    h.Add(side->HeatUpRate());
    h.Add(side->GetBossButton().BossMaterRate());
    h.Add(side->GetBossButton().HissatsuRemainCount());
    h.Add(side->CharaInSortie().size());
    for (const CharactorAtHands& card : side->Cards()) {
      h.Add(card.IsWaiting());
      h.Add(card.BarRate());
    }
  }
  for (const auto& unit : units_) {
    h.Add(unit->Id().serial);
    h.Add(unit->GetCharactor()->hitPoint);
    h.Add(unit->GetCharactor()->attackPoint);
    h.Add(unit->Gauge());
    h.Add(unit->Clip());
    h.Add(unit->ClipTime());
    h.Add(unit->Depth());
    const engine::Vec2 p = world_.Position(unit->Body());
    const engine::Vec2 v = world_.Velocity(unit->Body());
    h.Add(p.x);
    h.Add(p.y);
    h.Add(v.x);
    h.Add(v.y);
    h.Add(world_.Angle(unit->Body()));
  }
  for (const Hissatsu& shot : shots_) {
    h.Add(shot.serial);
    h.Add(world_.Position(shot.body).x);
  }
  return h.Value();
}

}  // namespace doodle::strategy
