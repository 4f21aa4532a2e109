#pragma once

#include <filesystem>

#include "core/Charactor.h"
#include "core/Language.h"
#include "engine/Clock.h"
#include "engine/Result.h"
#include "share/CharacterCard.h"

namespace doodle::share {

// Writes a character's card into a folder as "doodle-card-yyyyMMddTHHmmss.png" (a "-2", "-3" …
// suffix when that name is taken, so no file is ever replaced).
class CardExport {
 public:
  static Result<std::filesystem::path> Save(core::Charactor& charactor, core::LANGUAGE language, const CardShown& shown,
                                            const std::filesystem::path& folder, const engine::Clock& clock);
};

}  // namespace doodle::share
