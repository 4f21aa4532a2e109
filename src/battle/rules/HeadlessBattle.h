#pragma once

#include "battle/rules/BattleRules.h"
#include "battle/rules/HeadlessPresenter.h"
#include "battle/rules/HeadlessServices.h"

namespace doodle::battle {

// A whole fight at once, with nothing shown: for the lab, benchmarks and tests.
class HeadlessBattle {
 public:
  explicit HeadlessBattle(BattleDef def, bool keepLog = false, engine::Random& random = engine::Random::Global())
      : presenter_(keepLog), rules_(std::move(def), presenter_, services_, random) {}

  // Prepares the fighters and plays every round; the fight is finished afterwards.
  BattleRules& Run() {
    rules_.Prepare();
    rules_.Round();
    return rules_;
  }

  BattleRules& Rules() { return rules_; }
  HeadlessPresenter& Presenter() { return presenter_; }
  HeadlessServices& Services() { return services_; }

 private:
  HeadlessPresenter presenter_;
  HeadlessServices services_;
  BattleRules rules_;
};

}  // namespace doodle::battle
