#pragma once

#include <string_view>

#include "core/Charactor.h"

namespace doodle::core {

// Finds a locally stored character by id; the local store provides it.
class CharactorLookup {
 public:
  virtual ~CharactorLookup() = default;
  // Null when no record has that id.
  virtual CharactorPtr Find(std::string_view id) = 0;
};

}  // namespace doodle::core
