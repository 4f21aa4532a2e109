#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "battle/rules/CharasAnimation.h"
#include "core/Charactor.h"
#include "core/Const.h"
#include "core/Continuation.h"

namespace doodle::battle {

using core::Continuation;

struct DuelResult;
struct RoyaleResult;

// What the rules ask of whoever shows the fight. The rules decide everything; a presenter only
// shows it and reports when animations end (and, optionally, their moments of impact through
// BattleRules::AttackHit). Headless, a presenter runs every continuation at once; on screen it runs
// them when the clips end. The fight comes out the same either way. A presenter's own random
// picks (cameras, skies, music) use its own generator, never the rules' one. Continuations refer
// to the rules: drop any still held when the scene ends.
class BattlePresenter {
 public:
  virtual ~BattlePresenter() = default;

  // Start `animation` (Invalid starts none) and run `onEnd` exactly once when it has finished: for
  // Invalid, when the clip already running ends, or on the next frame when none runs. `onEnd` may
  // be empty (the win animation). Running it at once, inside this call, is allowed.
  virtual void PlayAnimation(CharasAnimation animation, Continuation onEnd) = 0;

  // The commentary line changed.
  virtual void ShowCommentary(std::string_view text) = 0;

  // Show `first` on stage figure 1 and `second` on figure 2 (front and back pictures, special-move
  // effects tinted with hue hissatsuwazaColor). Never called once the fight is finished.
  virtual void SetFigures(const core::CharactorPtr& first, const core::CharactorPtr& second) = 0;

  // Hit-point meters. `type` is VsLocal (also for online duels) or BattleRoyal.
  virtual void InitMeters(core::Const::BattleType type, const std::vector<core::CharactorPtr>& charactors) = 0;
  virtual void DeselectAllMeters() = 0;
  virtual void SelectMeter(const std::vector<core::CharactorPtr>& charactors, const core::Charactor& selected) = 0;
  // The two duel meters' new targets (p01Mater, p02Mater).
  virtual void SetDuelMeterRates(float player01Rate, float player02Rate) = 0;
  // Every battle-royale meter's new target, from charactors[i]'s remaining ratio.
  virtual void RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors) = 0;

  // The duel ended: rate texts, finish jingle, end-of-duel objects, reward button.
  virtual void OnDuelFinished(const DuelResult& result) = 0;
  // The battle royale ended: go to the result screen with the ranking.
  virtual void OnRoyaleFinished(const RoyaleResult& result) = 0;
};

}  // namespace doodle::battle
