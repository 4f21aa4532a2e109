/*
 * Puts the hand-over blocks between scenes back to starting values and turns the strategy battle's
 * enums into text. The blocks are static, so a reset reaches every scene that reads them.
 */
#include "shell/ShareAllScenes.h"

namespace doodle::shell {

void ShareAllScenes::ResetAll() {
  Title::beforeScene.clear();
  // An unset optional differs from an empty list: unset means that no scene has left any fighters.
  Battle::charactors.reset();
  Battle::rates.reset();
  Battle::battleType = core::Const::BattleType::VsLocal;
  Battle::isShowBanner = true;
  BattleOnline::selectedCharactor.reset();
  BattleResult::charactersInRankOrder.reset();
  BattleRoyalCharaSelect::whenBack = nullptr;
  Paint::whenCharaCreated = nullptr;
  using S = StrategyBattle;
  S::whenCharaSelectSceneBackButton = nullptr;
  S::charactorsLeft.clear();
  S::bossLeft.reset();
  S::charactorsRight.clear();
  S::bossRight.reset();
  S::timeLimit = 0;
  S::castleLifeLeft = 0;
  S::castleLifeRight = 0;
  S::whenBattleEnd = nullptr;
  S::whenBattleEndBackButton = nullptr;
  // BattleResult has no default constructor, so the same pair as in the header's initializer is
  // written out.
  S::battleResult = S::BattleResult(S::Winner::winnerLeft, 1000);
  S::battleType = S::BattleType::Invalid;
  S::whenBattleStarted = nullptr;
  S::rightCpuConsecutiveWins.reset();
}

std::string_view ToString(ShareAllScenes::StrategyBattle::Winner winner) {
  using W = ShareAllScenes::StrategyBattle::Winner;
  switch (winner) {
    case W::Invalid: return "Invalid";
    case W::winnerLeft: return "winnerLeft";
    case W::winnerRight: return "winnerRight";
  }
  // Reached only by a value cast from outside the enumerators; the switch has no default.
  return "?";
}

std::string_view ToString(ShareAllScenes::StrategyBattle::BattleType type) {
  using T = ShareAllScenes::StrategyBattle::BattleType;
  switch (type) {
    case T::Invalid: return "Invalid";
    case T::Online: return "Online";
    case T::Offline: return "Offline";
  }
  return "?";
}

}  // namespace doodle::shell
