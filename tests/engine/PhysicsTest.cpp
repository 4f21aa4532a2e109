/*
 * Checks body handles, contact reports, collision filters and the fixed step rate on small physics
 * worlds. Bodies come from Box and stay where they are put, so position and filter bits alone
 * decide who touches. Contacts reach the handler during Step, so it is set before the first one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Physics.h"

namespace doodle::engine {
namespace {

BodyDef Box(Vec2 at, uint16_t category = 1, uint16_t mask = 0xFFFF, uint64_t user = 0) {
  BodyDef def;
  def.position = at;
  def.gravityScale = 0;
  def.category = category;
  def.mask = mask;
  def.userData = user;
  return def;
}

TEST(PhysicsTest, AHandleOfADestroyedBodyIsDeadAndHarmless) {
  PhysicsWorld world;
  const BodyId a = world.Create(Box({0, 0}));
  world.Destroy(a);
  const BodyId b = world.Create(Box({3, 0}));
  EXPECT_FALSE(world.Alive(a));
  EXPECT_TRUE(world.Alive(b));
  EXPECT_EQ(a.index, b.index) << "the slot is reused under a new generation";
  // Calls through the dead handle must do nothing. Body b now sits in the same slot, so a missing
  // generation check would move or destroy it.
  world.ApplyImpulse(a, {5, 0});
  world.Destroy(a);
  EXPECT_EQ(world.Position(a), (Vec2{0, 0}));
  EXPECT_EQ(world.Position(b), (Vec2{3, 0}));
  EXPECT_FALSE(world.Alive(BodyId{}));
}

TEST(PhysicsTest, ContactsArriveAfterTheStepAndHandlersMayDestroyBodies) {
  PhysicsWorld world;
  std::vector<Contact> seen;
  world.SetContactHandler([&](const Contact& c) {
    seen.push_back(c);
    // Destroying both from inside a handler is allowed; their end arrives after the next step.
    world.Destroy(c.a);
    world.Destroy(c.b);
  });
  const BodyId a = world.Create(Box({0, 0}, 1, 0xFFFF, 11));
  const BodyId b = world.Create(Box({0.9f, 0}, 1, 0xFFFF, 22));
  world.Step();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].begin);
  // The sum (11 + 22) holds whichever body is reported as A.
  EXPECT_EQ(seen[0].userA + seen[0].userB, 33u);
  EXPECT_FALSE(world.Alive(a));
  EXPECT_FALSE(world.Alive(b));
  world.Step();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[1].begin);
}

TEST(PhysicsTest, CategoriesDecideWhoMeetsWhom) {
  PhysicsWorld world;
  int contacts = 0;
  world.SetContactHandler([&](const Contact& c) { contacts += c.begin; });
  // 2 ignores 4; 8 meets 2.
  world.Create(Box({0, 0}, 2, 2 | 8));
  world.Create(Box({0.5f, 0}, 4, 4));
  world.Step();
  EXPECT_EQ(contacts, 0);
  // Both masks must admit the other side: this body and the first accept each other, while the
  // second (category 4) is in neither's mask.
  world.Create(Box({-0.5f, 0}, 8, 2));
  world.Step();
  EXPECT_EQ(contacts, 1);
}

TEST(PhysicsTest, AdvanceStepsAtAFixedRateWhateverTheFrames) {
  PhysicsWorld world;
  EXPECT_EQ(world.Advance(1.0f / 144), 0);
  EXPECT_EQ(world.Advance(1.0f / 144), 0);
  // Three frames make about 0.0208 s, enough for one step of 1/60 s with about 0.004 s carried
  // over.
  EXPECT_EQ(world.Advance(1.0f / 144), 1);
  EXPECT_EQ(world.Advance(0.5f), 30) << "the left-over of the small frames counts";
  EXPECT_EQ(world.Advance(-1), 0);
  EXPECT_EQ(world.StepCount(), 31u);
}

}  // namespace
}  // namespace doodle::engine
