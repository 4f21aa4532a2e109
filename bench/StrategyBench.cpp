#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "core/Const.h"
#include "engine/Log.h"
#include "strategy/StrategyBattle.h"
#include "strategy/StrategySamples.h"

namespace {

using namespace doodle;
using strategy::Side;
using strategy::StrategyBattle;
using strategy::StrategyBattleDef;

constexpr int kUnitsPerSide = 100;

StrategyBattleDef SampleDef() {
  StrategyBattleDef def;
  strategy::StrategySamples::FillMissingSides(def);
  // Castles that last, so a crowded lane stays crowded.
  def.castleLifeLeft = def.castleLifeRight = 1000000000;
  return def;
}

// A lane with 100 units a side, pressed against each other in the middle, after a second of
// settling: the crowd a long battle builds up.
std::unique_ptr<StrategyBattle> Crowd(strategy::HeadlessStrategyPresenter& presenter) {
  engine::Random::Global().InitState(1);
  auto battle = std::make_unique<StrategyBattle>(SampleDef(), presenter);
  battle->Start();
  const core::CharactorPtr member = core::Const::GetSampleChara(2);
  for (int i = 0; i < kUnitsPerSide; ++i)
    for (Side side : {Side::Left, Side::Right}) {
      const float dir = side == Side::Left ? -1.0f : 1.0f;
      const engine::Vec2 at{dir * (0.5f + static_cast<float>(i % 10) * 0.82f),
                            0.45f + static_cast<float>(i / 10) * 0.82f};
      strategy::CharaForStrategy& unit = battle->SpawnUnit(side, false, at);
      unit.Init(
          std::make_shared<core::Charactor>(*member), [](strategy::CharaForStrategy&) {}, -dir, [] { return 100; });
    }
  for (int i = 0; i < 60; ++i) battle->World().Step();
  return battle;
}

// The engine's fixed step: Box2D's step, the contacts collected and handed to the battle.
void BM_StrategyPhysicsStep(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  strategy::HeadlessStrategyPresenter presenter;
  auto battle = Crowd(presenter);
  for (auto _ : state) battle->World().Step();
  state.counters["bodies"] = static_cast<double>(battle->World().BodyCount());
}
BENCHMARK(BM_StrategyPhysicsStep);

// The anchor: Box2D alone stepping copies of the same bodies, fixtures and filters.
void BM_Box2DBareStep(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  strategy::HeadlessStrategyPresenter presenter;
  auto battle = Crowd(presenter);
  b2World bare(battle->World().Raw().GetGravity());
  for (const b2Body* body = battle->World().Raw().GetBodyList(); body; body = body->GetNext()) {
    b2BodyDef def;
    def.type = body->GetType();
    def.position = body->GetPosition();
    def.angle = body->GetAngle();
    def.linearVelocity = body->GetLinearVelocity();
    def.fixedRotation = body->IsFixedRotation();
    def.bullet = body->IsBullet();
    def.gravityScale = body->GetGravityScale();
    def.linearDamping = body->GetLinearDamping();
    b2Body* copy = bare.CreateBody(&def);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.filter = f->GetFilterData();
      copy->CreateFixture(&fd);
    }
    b2MassData mass;
    body->GetMassData(&mass);
    if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
  }
  for (int i = 0; i < 60; ++i) bare.Step(engine::PhysicsWorld::kStep, 8, 3);
  for (auto _ : state)
    bare.Step(engine::PhysicsWorld::kStep, engine::PhysicsWorld::kVelocityIterations,
              engine::PhysicsWorld::kPositionIterations);
  state.counters["bodies"] = static_cast<double>(bare.GetBodyCount());
}
BENCHMARK(BM_Box2DBareStep);

// A whole frame of the rules with that crowd: both sides, every unit's gauge and clip, the step.
void BM_StrategyTickCrowd(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  strategy::HeadlessStrategyPresenter presenter;
  auto battle = Crowd(presenter);
  for (auto _ : state) battle->Tick();
}
BENCHMARK(BM_StrategyTickCrowd);

// Whole seeded battles of the sample teams, both sides played by the CPU, as the lab runs them.
void BM_StrategyCpuBattle(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  int32_t seed = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    StrategyBattleDef def;
    strategy::StrategySamples::FillMissingSides(def);
    def.cpuLeft = def.cpuRight = true;
    engine::Random::Global().InitState(seed++);
    strategy::HeadlessStrategyPresenter presenter;
    StrategyBattle battle(std::move(def), presenter);
    battle.Start();
    while (!battle.IsBattleEnd() && battle.Frames() < 60 * 60 * 30) battle.Tick();
    frames += battle.Frames();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["framesPerBattle"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StrategyCpuBattle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
