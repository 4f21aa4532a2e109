#pragma once

#include <memory>

#include "core/Charactor.h"

namespace doodle::shell {

// The two slots of the local duel setup, handed back to it when it reopens.
class BattleLocalInterface {
 public:
  static std::shared_ptr<BattleLocalInterface> Create(core::CharactorPtr left, core::CharactorPtr right);
  static inline std::shared_ptr<BattleLocalInterface> instance;

  const core::CharactorPtr left;
  const core::CharactorPtr right;

 private:
  struct Key {};

 public:
  BattleLocalInterface(Key, core::CharactorPtr l, core::CharactorPtr r) : left(std::move(l)), right(std::move(r)) {}
};

}  // namespace doodle::shell
