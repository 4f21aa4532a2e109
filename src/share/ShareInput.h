#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "share/CharacterImport.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// What the player handed over, read without trusting it: a card PNG or a share code.
struct ShareInput {
  std::optional<SharedCharacter> shared;
  ImportProblem problem = ImportProblem::None;
  std::string detail;

  // Bytes starting with the PNG signature are a card; anything else is read as a code.
  static ShareInput Read(std::span<const uint8_t> bytes);
  static ShareInput ReadCode(std::string_view text);
  static ShareInput ReadCard(std::span<const uint8_t> png);
};

}  // namespace doodle::share
