/*
 * Runs the character draw on the canvas pixels, copies its statistics into a temporary record to
 * get rank and cost, and takes the element from a separate vote over the same pixels.
 */
#include "paint/DrawingPreview.h"

#include "core/CharactorGenerator.h"
#include "engine/Random.h"

namespace doodle::paint {

Result<DrawingPreview> DrawingPreview::Of(const engine::Picture& picture, core::LANGUAGE language) {
  const engine::Random saved = engine::Random::Global();
  auto drawn = core::CharactorGenerator::Draw(picture, language);
  // Restored before the result is checked, so a failed draw also leaves the global generator as it
  // was found.
  engine::Random::Global() = saved;
  if (!drawn) return drawn.error();
  // Rank and cost read only the statistics: a bare record carries them to the same functions.
  core::Charactor stats;
  const auto& s = drawn->statistics;
  stats.maxHitPoint = stats.hitPoint = s.hitPoint;
  stats.attackPoint = s.attackPoint;
  stats.hissatsuAttackPoint = s.hissatsuAttackPoint;
  stats.diffencePoint = s.diffencePoint;
  stats.maxSpeedPoint = stats.speedPoint = s.speedPoint;
  stats.hissatsuHatsudoRate = s.hissatsuHatsudoRate;
  stats.hitRate = s.hitRate;
  stats.dodgeRate = s.dodgeRate;
  return DrawingPreview{core::Charactor::VoteZokusei(picture), stats.GetRank(), stats.GetCost(),
                        std::move(drawn->name)};
}

}  // namespace doodle::paint
