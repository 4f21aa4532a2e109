#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "store/UserInfo.h"
#include "strategy/StrategySamples.h"
#include "strategy/scene/StrategyBattleScene.h"

namespace doodle::strategy {

namespace {

using Block = shell::ShareAllScenes::StrategyBattle;

constexpr int32_t kDefaultCastleLife = 8000;
constexpr int32_t kDefaultTimeLimit = 240;

int32_t ConsecutiveWins() {
  Result<store::UserInfo*> profile = store::UserInfo::TryInstance();
  if (!profile) {
    engine::Log::Warning("strategy battle: the CPU plans without the gauntlet's wins: " + profile.message());
    return 0;
  }
  return (*profile)->strategyBattleOnlineData.GetConsecutiveWins();
}

Block::BattleResult ToBlockResult(const StrategyBattleResult& r) {
  const auto winner = r.winner == Winner::winnerRight ? Block::Winner::winnerRight : Block::Winner::winnerLeft;
  return Block::BattleResult(winner, r.yourRemainLife);
}

StrategySceneSetup FromSceneFlow(engine::Engine& engine) {
  StrategySceneSetup setup;
  StrategyBattleDef& def = setup.def;
  def.charactorsLeft = Block::charactorsLeft;
  def.charactorsRight = Block::charactorsRight;
  def.bossLeft = Block::bossLeft;
  def.bossRight = Block::bossRight;
  const bool given = !def.charactorsLeft.empty() && !def.charactorsRight.empty() && def.bossLeft && def.bossRight;
  if (!given) {
    // Opened without parameters (a debug start): the end screen's sample teams.
    def.charactorsLeft.clear();
    def.charactorsRight.clear();
    def.bossLeft = def.bossRight = nullptr;
    StrategySamples::FillMissingSides(def);
  }
  def.castleLifeLeft = given && Block::castleLifeLeft > 0 ? Block::castleLifeLeft : kDefaultCastleLife;
  def.castleLifeRight = given && Block::castleLifeRight > 0 ? Block::castleLifeRight : kDefaultCastleLife;
  def.timeLimit = Block::timeLimit > 0 ? Block::timeLimit : kDefaultTimeLimit;
  // The rival of a gauntlet battle is the CPU; an offline battle is two people.
  def.cpuLeft = Block::battleType == Block::BattleType::Online;
  if (def.cpuLeft) def.cpuConsecutiveWins = ConsecutiveWins();
  // One person against the computer, at the strength chosen on the team screen.
  if (!def.cpuLeft && Block::rightCpuConsecutiveWins) {
    def.cpuRight = true;
    def.cpuConsecutiveWins = std::max(0, *Block::rightCpuConsecutiveWins);
  }

  engine::Engine* owner = &engine;
  setup.whenBattleStarted = Block::whenBattleStarted;
  if (std::function<void(Block::BattleResult)> end = Block::whenBattleEnd) {
    setup.whenBattleEnd = [end](const StrategyBattleResult& r) { end(ToBlockResult(r)); };
  } else {
    // Started without a way on (a debug start): the end screen of these teams, whose back leads
    // to the team screen with them.
    setup.whenBattleEnd = [owner, def](const StrategyBattleResult& r) {
      shell::SceneChanger::Of(*owner).GoToStrategyBattleEnd(def.bossLeft, def.bossRight, def.charactorsLeft,
                                                            def.charactorsRight, ToBlockResult(r), nullptr);
    };
  }
  // Leaving a battle of two chosen teams goes back to them, as the end screen's back does; the
  // players would otherwise pick all twelve again.
  if (std::function<void()> back = Block::whenBattleEndBackButton; given && !def.cpuLeft && back)
    setup.leave = back;
  else
    setup.leave = [owner] { shell::SceneChanger::Of(*owner).GoToTitle(); };
  return setup;
}

}  // namespace

void RegisterStrategyBattleScene(engine::SceneManager& scenes) { RegisterStrategyBattleScene(scenes, FromSceneFlow); }

}  // namespace doodle::strategy
