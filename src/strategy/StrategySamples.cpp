/*
 * Gives a battle default teams, made of fresh copies so that the units do not share records with
 * the samples.
 */
#include "strategy/StrategySamples.h"

#include <initializer_list>
#include <memory>

#include "core/Const.h"

namespace doodle::strategy {

namespace {

core::CharactorPtr Sample(int kind) { return std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind)); }

void Fill(std::vector<core::CharactorPtr>& team, core::CharactorPtr& boss, int bossKind,
          std::initializer_list<int> kinds) {
  // A side is kept only when both team and boss are present; with one missing, the other is
  // replaced too.
  if (!team.empty() && boss) return;
  team.clear();
  for (int kind : kinds) team.push_back(Sample(kind));
  boss = Sample(bossKind);
}

}  // namespace

void StrategySamples::FillMissingSides(StrategyBattleDef& def) {
  Fill(def.charactorsLeft, def.bossLeft, 1, {1, 2, 3});
  Fill(def.charactorsRight, def.bossRight, 6, {6, 7, 8});
}

}  // namespace doodle::strategy
