#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.h"

class b2World;
class b2Body;

namespace doodle::engine {

// A body's handle: a slot and the generation it was made in. A handle of a destroyed body stays
// safe to hold and to ask about; it is simply no longer alive.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

enum class BodyKind : uint8_t { Static, Dynamic };

// World units are metres, y up. A box unless radius > 0.
struct BodyDef {
  BodyKind kind = BodyKind::Dynamic;
  Vec2 position;
  Vec2 halfSize{0.5f, 0.5f};
  float radius = 0;
  // Zero keeps Box2D's mass from density.
  float mass = 0;
  float density = 1;
  float friction = 0.4f;
  float restitution = 0;
  float linearDamping = 0;
  float gravityScale = 1;
  bool fixedRotation = false;
  // Continuous collision against other dynamic bodies, for fast projectiles.
  bool bullet = false;
  // Collision filtering: a body collides with another when each one's mask has the other's
  // category bit.
  uint16_t category = 1;
  uint16_t mask = 0xFFFF;
  // The owner's entity handle; the world never interprets it.
  uint64_t userData = 0;
};

struct Contact {
  bool begin = true;
  BodyId a, b;
  uint64_t userA = 0, userB = 0;
  // A point of the touch, for a begin; the midpoint of the two bodies otherwise.
  Vec2 point;
};

// A Box2D world stepped at a fixed 1/60 s whatever the frame rate. Contacts are collected during
// a step and handed out after it, so a handler may create and destroy bodies freely.
class PhysicsWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  BodyId Create(const BodyDef& def);
  // Its ongoing contacts end (reported after the next step). A dead handle is ignored.
  void Destroy(BodyId id);
  bool Alive(BodyId id) const { return Find(id) != nullptr; }
  size_t BodyCount() const { return alive_; }

  // A dead handle reads as zero and ignores writes.
  Vec2 Position(BodyId id) const;
  float Angle(BodyId id) const;
  Vec2 Velocity(BodyId id) const;
  Vec2 HalfSize(BodyId id) const;
  uint64_t UserData(BodyId id) const;
  void ApplyImpulse(BodyId id, Vec2 impulse);
  void ApplyAngularImpulse(BodyId id, float impulse);
  void SetVelocity(BodyId id, Vec2 velocity);
  void SetAngularVelocity(BodyId id, float velocity);
  void SetFixedRotation(BodyId id, bool fixed);
  void SetLinearDamping(BodyId id, float damping);
  void SetTransform(BodyId id, Vec2 position, float angle);

  void SetContactHandler(std::function<void(const Contact&)> handler) { handler_ = std::move(handler); }

  // One fixed step, then the contacts it produced.
  void Step();
  // Runs as many whole steps as the accumulated time holds; the rest waits for the next call.
  int Advance(float dt);
  uint64_t StepCount() const { return steps_; }

  b2World& Raw() { return *world_; }

 private:
  class Listener;
  struct Slot {
    b2Body* body = nullptr;
    uint32_t generation = 0;
    Vec2 halfSize;
    uint64_t userData = 0;
  };

  b2Body* Find(BodyId id) const;
  BodyId IdOf(const b2Body* body) const;
  void Collect(Contact contact) { pending_.push_back(contact); }

  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<Contact> pending_;
  std::vector<Contact> dispatching_;
  std::function<void(const Contact&)> handler_;
  size_t alive_ = 0;
  float accumulator_ = 0;
  uint64_t steps_ = 0;
};

}  // namespace doodle::engine
