/*
 * Turns code text or PNG bytes into a ShareInput that holds either a character or a problem with
 * its message, never both.
 */
#include "share/ShareInput.h"

#include "share/CardChunk.h"
#include "share/PngText.h"
#include "share/ShareCode.h"

namespace doodle::share {

ShareInput ShareInput::ReadCode(std::string_view text) {
  auto shared = ShareCode::Decode(text);
  if (!shared) return {std::nullopt, ImportProblem::DamagedCode, shared.message()};
  return {std::move(*shared), ImportProblem::None, ""};
}

ShareInput ShareInput::ReadCard(std::span<const uint8_t> png) {
  // Read has tested this already, but ReadCard can also be called directly. Past this point a
  // failure is reported as NoCharacter, whatever stopped CardChunk.
  if (!PngText::HasSignature(png)) return {std::nullopt, ImportProblem::NotACard, "not a PNG file"};
  auto shared = CardChunk::Read(png);
  if (!shared) return {std::nullopt, ImportProblem::NoCharacter, shared.message()};
  return {std::move(*shared), ImportProblem::None, ""};
}

ShareInput ShareInput::Read(std::span<const uint8_t> bytes) {
  if (PngText::HasSignature(bytes)) return ReadCard(bytes);
  return ReadCode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace doodle::share
