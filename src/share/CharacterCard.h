#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Picture.h"
#include "engine/Result.h"
#include "share/CardFont.h"

namespace doodle::share {

// Which values the card shows. The detail screen passes what the player has revealed, so a
// card never gives away what costs coins to see; hidden values show as "?".
struct CardShown {
  bool rank = true;  // the rank and the cost, which tells the rank
  // maxHitPoint, attackPoint, hissatsuAttackPoint, diffencePoint, maxSpeedPoint, hissatsuHatsudoRate,
  // hitRate, dodgeRate: the detail screen's order
  std::array<bool, 8> statistics{true, true, true, true, true, true, true, true};
};

// A card people can look at and the game can read: the character drawn large with its name,
// element, rank, cost and statistics, and the record itself in a text chunk.
class CharacterCard {
 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 640;

  // Fails when the record's picture does not decode.
  static Result<engine::Picture> Draw(core::Charactor& charactor, core::LANGUAGE language, CardFont& font,
                                      const CardShown& shown = {});
  // The PNG file of the card, carrying the record.
  static Result<std::vector<uint8_t>> Png(core::Charactor& charactor, core::LANGUAGE language, CardFont& font,
                                          const CardShown& shown = {});
};

}  // namespace doodle::share
