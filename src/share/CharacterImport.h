#pragma once

#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/MultilingualString.h"
#include "engine/Clock.h"
#include "engine/Result.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// Why an import changed nothing. Each has a text for the player in both languages.
enum class ImportProblem {
  None,
  DamagedCode,      // a code that does not read back
  NotACard,         // a file that is neither a card nor a PNG
  NoCharacter,      // a PNG without the character chunk, or with a broken one
  Refused,          // the rebuilt record fails the record checks
  AlreadyStored,    // the same picture is already among the player's characters
  StoreUnreadable,  // the stored characters cannot be read, so a duplicate cannot be ruled out
  StoreFailed,      // the write itself failed
};

core::MultilingualString ProblemText(ImportProblem problem);

struct ImportResult {
  core::CharactorPtr charactor;  // the stored record; null when nothing changed
  ImportProblem problem = ImportProblem::None;
  std::string detail;  // English, for the log and the lab

  bool ok() const { return problem == ImportProblem::None; }
  static ImportResult Failed(ImportProblem problem, std::string detail) {
    return {nullptr, problem, std::move(detail)};
  }
};

// A shared character becomes a new local one: a fresh id and birthday, and the statistics,
// element and rank its picture produces; only the name, the special-move name and its colour
// come from outside.
class CharacterImport {
 public:
  // Leaves the global generator reseeded from the picture, as drawing it would.
  static Result<core::CharactorPtr> Rebuild(const SharedCharacter& shared, const engine::Clock& clock);
  // The record checks every imported record passes before it is stored.
  static Status Validate(const core::Charactor& charactor);
  // The stored character with the same pixels, or null.
  static core::CharactorPtr FindSamePicture(const core::Charactor& charactor,
                                            const std::vector<core::CharactorPtr>& stored);
  // Rebuild, Validate, refuse a stored picture, store with Repository::MergeCharactor.
  static ImportResult Import(const SharedCharacter& shared, const engine::Clock& clock);
  // The same checks against `stored`, without writing: what Import would store.
  static ImportResult Preview(const SharedCharacter& shared, const engine::Clock& clock,
                              const std::vector<core::CharactorPtr>& stored);
};

}  // namespace doodle::share
