/*
 * Turns a shared character into a local record and stores it unless it is refused or already
 * there. Import reads the stored characters, lets Preview rebuild, validate and look for the same
 * picture, and writes only when all of that passes. Each failure becomes an ImportProblem for the
 * player and a detail text in English.
 */
#include "share/CharacterImport.h"

#include "core/ApplicationUtility.h"
#include "core/CharactorGenerator.h"
#include "core/RecordValidator.h"
#include "store/Repository.h"

namespace doodle::share {

core::MultilingualString ProblemText(ImportProblem problem) {
  switch (problem) {
    case ImportProblem::None: return {"キャラクターを むかえたよ！", "Character imported!"};
    case ImportProblem::DamagedCode:
      return {"コードが こわれているよ。ぜんぶ コピーできたかな？", "That code is damaged. Was it copied whole?"};
    case ImportProblem::NotACard: return {"キャラクターカードでは ないみたい", "That file is not a character card."};
    case ImportProblem::NoCharacter:
      return {"この え には キャラクターが はいっていないよ", "This picture has no character in it."};
    case ImportProblem::Refused: return {"このキャラクターは うけとれないよ", "This character cannot be taken in."};
    case ImportProblem::AlreadyStored:
      return {"おなじ え の キャラクターが もう いるよ", "You already have a character with this picture."};
    case ImportProblem::StoreUnreadable:
      return {"ほぞんした キャラクターが よめません", "Your saved characters cannot be read."};
    case ImportProblem::StoreFailed: return {"ほぞん できませんでした", "The character could not be saved."};
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new problem has no text.
  return {"", ""};
}

Result<core::CharactorPtr> CharacterImport::Rebuild(const SharedCharacter& shared, const engine::Clock& clock) {
  // Checked first, so the generator does not run on a shared character that fails.
  if (Status s = shared.Check(); !s) return s.error();
  // The generated name is replaced below, so the language does not matter.
  auto generated = core::CharactorGenerator::Generate(shared.picture, core::LANGUAGE::ENGLISH, clock);
  if (!generated) return generated.error();
  core::CharactorPtr charactor = std::move(*generated);
  // These three fields overwrite what the generator chose; everything else stays as the picture
  // produced it.
  charactor->name = shared.name;
  charactor->hissatsuwazaName = shared.hissatsuwazaName;
  charactor->hissatsuwazaColor = shared.hissatsuwazaColor;
  return charactor;
}

Status CharacterImport::Validate(const core::Charactor& charactor) { return core::RecordValidator::Check(charactor); }

core::CharactorPtr CharacterImport::FindSamePicture(const core::Charactor& charactor,
                                                    const std::vector<core::CharactorPtr>& stored) {
  // This may be null; then only the encoded text is compared.
  const engine::PicturePtr& mine = charactor.OmoteTexture();
  for (const core::CharactorPtr& other : stored) {
    if (!other) continue;
    // Comparing the text is cheap and settles exact copies without decoding.
    if (other->base64image == charactor.base64image) return other;
    // Another encoder may have written the same pixels differently.
    if (!mine) continue;
    auto theirs = core::ApplicationUtility::GetTexture2DFromBase64(
        other->base64image, {SharedCharacter::kMaxSide, SharedCharacter::kMaxSide});
    // A stored picture that does not decode counts as different, so one bad record does not block
    // an import.
    if (theirs && **theirs == *mine) return other;
  }
  return nullptr;
}

ImportResult CharacterImport::Preview(const SharedCharacter& shared, const engine::Clock& clock,
                                      const std::vector<core::CharactorPtr>& stored) {
  auto rebuilt = Rebuild(shared, clock);
  // A failed rebuild and a failed validation both reach the player as Refused; only the detail
  // tells them apart.
  if (!rebuilt) return ImportResult::Failed(ImportProblem::Refused, rebuilt.message());
  if (Status s = Validate(**rebuilt); !s) return ImportResult::Failed(ImportProblem::Refused, s.message());
  // Looked up last, so a record that breaks the rules is reported as Refused even if its picture
  // is already stored.
  if (core::CharactorPtr same = FindSamePicture(**rebuilt, stored))
    return ImportResult::Failed(ImportProblem::AlreadyStored,
                                "the same picture is already stored as \"" + same->name + "\" (" + same->id + ")");
  return {std::move(*rebuilt), ImportProblem::None, ""};
}

ImportResult CharacterImport::Import(const SharedCharacter& shared, const engine::Clock& clock) {
  // Read before Rebuild, so an unreadable store ends the import before anything is generated.
  auto stored = store::Repository::GetCharactors();
  if (!stored) return ImportResult::Failed(ImportProblem::StoreUnreadable, stored.message());
  ImportResult result = Preview(shared, clock, *stored);
  if (!result.ok()) return result;
  // On a failed write the rebuilt record is dropped and the result holds null, so a caller does
  // not take it for stored.
  if (Status s = store::Repository::MergeCharactor(result.charactor); !s)
    return ImportResult::Failed(ImportProblem::StoreFailed, s.message());
  return result;
}

}  // namespace doodle::share
