#pragma once

#include "core/CharactorLookup.h"

namespace doodle::store {

// Pictures by id come from the player's stored characters.
class RepositoryCharactorLookup final : public core::CharactorLookup {
 public:
  // Null (and a log line) when the store cannot be read.
  core::CharactorPtr Find(std::string_view id) override;
};

}  // namespace doodle::store
