#pragma once

#include <functional>
#include <utility>

#include "core/Charactor.h"

namespace doodle::strategy {

// What a unit or a castle does when it is struck or hit by a special move. The owner installs
// handlers that look itself up by handle, so a handler outliving its owner does nothing.
class Damageable {
 public:
  using Handler = std::function<void(const core::CharactorPtr& attacker)>;

  void Init(Handler attacked, Handler attackedHissatsu) {
    attacked_ = std::move(attacked);
    attackedHissatsu_ = std::move(attackedHissatsu);
  }
  void Attacked(const core::CharactorPtr& c) const {
    if (attacked_) attacked_(c);
  }
  void AttackedHissatsu(const core::CharactorPtr& c) const {
    if (attackedHissatsu_) attackedHissatsu_(c);
  }

 private:
  Handler attacked_;
  Handler attackedHissatsu_;
};

}  // namespace doodle::strategy
