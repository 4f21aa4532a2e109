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

  // The player's characters by rating, highest first, then (when asked) the gauntlet's kept
  // characters, newest first, which have no rating of their own (0).
  static Result<std::vector<CharaChoosesCharactor>> GetLocalCharactors(bool includeScouted);
};

}  // namespace doodle::shell
