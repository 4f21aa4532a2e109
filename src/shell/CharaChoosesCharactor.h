#pragma once

#include <vector>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::shell {

// One row of the roster: a character with its place and rating.
class CharaChoosesCharactor {
 public:
  CharaChoosesCharactor(int rank, int rate, core::CharactorPtr charactor)
      : rank(rank), rate(rate), charactor(std::move(charactor)) {}

  int rank;
  int rate;
  core::CharactorPtr charactor;
  // One of the game's sample characters, offered while the player has too few of their own.
  bool sample = false;

  // A new player needs two fighters: with fewer than two characters of their own, the sample
  // characters are offered after them (marked, and never stored as the player's).
  static constexpr size_t kOwnNeededForNoSamples = 2;
  static void AddSamplesIfTooFew(std::vector<CharaChoosesCharactor>& rows);

  // The player's characters by rating, highest first, then (when asked) the gauntlet's kept
  // characters, newest first, which have no rating of their own (0).
  static Result<std::vector<CharaChoosesCharactor>> GetLocalCharactors(bool includeScouted);
};

}  // namespace doodle::shell
