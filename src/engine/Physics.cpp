/*
 * Wraps a Box2D world behind generation-checked handles and delays its contact events. Create puts
 * a body in a slot and stores the packed handle in the body, which is how the listener gets from a
 * Box2D contact back to a BodyId. The accessors go through Find, so a stale handle reaches no
 * body. The listener only appends to pending_; Step passes the events on once Box2D has finished,
 * when bodies may be created and destroyed again.
 */
#include "engine/Physics.h"

#include <box2d/box2d.h>

#include <cmath>

namespace doodle::engine {

namespace {

// Box2D keeps a pointer-sized value per body: ours is the packed handle, never an address.
uintptr_t Pack(BodyId id) { return (static_cast<uintptr_t>(id.generation) << 32) | id.index; }
// The low half is the slot and the high half the generation: 0x0000000300000005 is slot 5,
// generation 3.
BodyId Unpack(uintptr_t value) {
  return {static_cast<uint32_t>(value & 0xFFFFFFFFu), static_cast<uint32_t>(value >> 32)};
}

Vec2 ToVec(const b2Vec2& v) { return {v.x, v.y}; }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }

}  // namespace

class PhysicsWorld::Listener final : public b2ContactListener {
 public:
  explicit Listener(PhysicsWorld& world) : world_(world) {}

  void BeginContact(b2Contact* contact) override {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // Without manifold points GetWorldManifold leaves its points unset, hence the fallback to the
    // midpoint.
    Report(contact, true, contact->GetManifold()->pointCount > 0 ? ToVec(manifold.points[0]) : Midpoint(contact));
  }
  void EndContact(b2Contact* contact) override { Report(contact, false, Midpoint(contact)); }

 private:
  static Vec2 Midpoint(b2Contact* contact) {
    const b2Vec2 a = contact->GetFixtureA()->GetBody()->GetPosition();
    const b2Vec2 b = contact->GetFixtureB()->GetBody()->GetPosition();
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  // User data is copied now because the handler runs later, when an earlier handler call may
  // already have destroyed one of the bodies.
  void Report(b2Contact* contact, bool begin, Vec2 point) {
    const BodyId a = Unpack(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
    const BodyId b = Unpack(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
    Contact c;
    c.begin = begin;
    c.a = a;
    c.b = b;
    c.userA = world_.UserData(a);
    c.userB = world_.UserData(b);
    c.point = point;
    world_.Collect(c);
  }

  PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : world_(std::make_unique<b2World>(ToB2(gravity))), listener_(std::make_unique<Listener>(*this)) {
  world_->SetContactListener(listener_.get());
  // Slot 0 is never handed out, so a default handle is never alive.
  slots_.emplace_back();
}

PhysicsWorld::~PhysicsWorld() {
  // Bodies going with the world report no contacts to anyone.
  world_->SetContactListener(nullptr);
}

BodyId PhysicsWorld::Create(const BodyDef& def) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  // First use takes the generation from 0 to 1, Destroy to 2 and reuse to 3, so an old handle to
  // this slot fails the match in Find. Zero is skipped on wrap-around because it marks an empty
  // handle.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  const BodyId id{index, slot.generation};

  b2BodyDef bodyDef;
  bodyDef.type = def.kind == BodyKind::Static ? b2_staticBody : b2_dynamicBody;
  bodyDef.position = ToB2(def.position);
  bodyDef.fixedRotation = def.fixedRotation;
  bodyDef.bullet = def.bullet;
  bodyDef.linearDamping = def.linearDamping;
  bodyDef.gravityScale = def.gravityScale;
  bodyDef.userData.pointer = Pack(id);
  b2Body* body = world_->CreateBody(&bodyDef);

  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fixture;
  if (def.radius > 0) {
    circle.m_radius = def.radius;
    fixture.shape = &circle;
  } else {
    box.SetAsBox(def.halfSize.x, def.halfSize.y);
    fixture.shape = &box;
  }
  fixture.density = def.density;
  fixture.friction = def.friction;
  fixture.restitution = def.restitution;
  fixture.filter.categoryBits = def.category;
  fixture.filter.maskBits = def.mask;
  // Box2D clones the shape, so the local box and circle may go out of scope.
  body->CreateFixture(&fixture);
  // Inertia is scaled along with the mass: the default 1 × 1 box of density 1 has mass 1, so a
  // mass of 4 gives scale 4 and four times the inertia. The floor avoids dividing by zero when
  // density is 0.
  if (def.mass > 0 && def.kind == BodyKind::Dynamic) {
    b2MassData mass;
    body->GetMassData(&mass);
    const float scale = def.mass / std::max(mass.mass, 1e-6f);
    mass.I *= scale;
    mass.mass = def.mass;
    body->SetMassData(&mass);
  }

  slot.body = body;
  slot.halfSize = def.radius > 0 ? Vec2{def.radius, def.radius} : def.halfSize;
  slot.userData = def.userData;
  ++alive_;
  return id;
}

void PhysicsWorld::Destroy(BodyId id) {
  b2Body* body = Find(id);
  if (!body) return;
  // This can call EndContact at once, so the slot is cleared only afterwards: Report still looks
  // up the user data through the handle.
  world_->DestroyBody(body);
  Slot& slot = slots_[id.index];
  slot.body = nullptr;
  // The generation moves on, so the old handle never matches again.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(id.index);
  --alive_;
}

b2Body* PhysicsWorld::Find(BodyId id) const {
  if (id.index == 0 || id.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id.index];
  return slot.generation == id.generation ? slot.body : nullptr;
}

Vec2 PhysicsWorld::Position(BodyId id) const {
  const b2Body* body = Find(id);
  return body ? ToVec(body->GetPosition()) : Vec2{};
}
float PhysicsWorld::Angle(BodyId id) const {
  const b2Body* body = Find(id);
  return body ? body->GetAngle() : 0.0f;
}
Vec2 PhysicsWorld::Velocity(BodyId id) const {
  const b2Body* body = Find(id);
  return body ? ToVec(body->GetLinearVelocity()) : Vec2{};
}
Vec2 PhysicsWorld::HalfSize(BodyId id) const { return Find(id) ? slots_[id.index].halfSize : Vec2{}; }
uint64_t PhysicsWorld::UserData(BodyId id) const { return Find(id) ? slots_[id.index].userData : 0; }

// The true argument wakes a sleeping body, which would otherwise ignore the impulse.
void PhysicsWorld::ApplyImpulse(BodyId id, Vec2 impulse) {
  if (b2Body* body = Find(id)) body->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}
void PhysicsWorld::ApplyAngularImpulse(BodyId id, float impulse) {
  if (b2Body* body = Find(id)) body->ApplyAngularImpulse(impulse, true);
}
void PhysicsWorld::SetVelocity(BodyId id, Vec2 velocity) {
  if (b2Body* body = Find(id)) body->SetLinearVelocity(ToB2(velocity));
}
void PhysicsWorld::SetAngularVelocity(BodyId id, float velocity) {
  if (b2Body* body = Find(id)) body->SetAngularVelocity(velocity);
}
void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) {
  if (b2Body* body = Find(id)) body->SetFixedRotation(fixed);
}
void PhysicsWorld::SetLinearDamping(BodyId id, float damping) {
  if (b2Body* body = Find(id)) body->SetLinearDamping(damping);
}
void PhysicsWorld::SetTransform(BodyId id, Vec2 position, float angle) {
  if (b2Body* body = Find(id)) body->SetTransform(ToB2(position), angle);
}

void PhysicsWorld::Step() {
  world_->Step(kStep, kVelocityIterations, kPositionIterations);
  ++steps_;
  // The swap leaves pending_ free for contacts a handler causes, such as those ended by Destroy.
  // They go out after the next step, and the vector being walked stays untouched.
  dispatching_.swap(pending_);
  pending_.clear();
  for (const Contact& contact : dispatching_)
    if (handler_) handler_(contact);
  dispatching_.clear();
}

// From an empty accumulator, 0.04 s runs two steps and keeps about 0.0067 s. The negated test also
// turns away NaN, which would otherwise stay in the accumulator for good.
int PhysicsWorld::Advance(float dt) {
  if (!(dt > 0)) return 0;
  accumulator_ += dt;
  int steps = 0;
  // A small slack so a frame of exactly 1/60 s is one step despite rounding.
  while (accumulator_ >= kStep * 0.999f) {
    accumulator_ -= kStep;
    Step();
    ++steps;
  }
  // The slack lets a step take slightly more time than was there; the shortfall is dropped, not
  // carried over.
  if (accumulator_ < 0) accumulator_ = 0;
  return steps;
}

}  // namespace doodle::engine
