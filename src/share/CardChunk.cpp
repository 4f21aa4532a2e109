/*
 * Puts a character's JSON into a PNG text chunk and takes it out again. Reading runs from chunk to
 * JSON to record to shared character, and the first step that fails ends it with its own message.
 */
#include "share/CardChunk.h"

#include "platform/Json.h"
#include "share/PngText.h"

namespace doodle::share {

Result<std::vector<uint8_t>> CardChunk::Attach(std::span<const uint8_t> png, const core::Charactor& charactor) {
  return PngText::Add(png, kKeyword, charactor.ToJson());
}

Result<SharedCharacter> CardChunk::Read(std::span<const uint8_t> card) {
  auto text = PngText::Find(card, kKeyword, kMaxRecordBytes);
  if (!text) return Error{"card: " + text.message()};
  // Find answers in two layers: an error above, and here an empty value, meaning the PNG was read
  // but has no such chunk.
  if (!*text) return Error{std::string(kNoChunk)};
  auto document = platform::JsonDocument::Parse(**text, kMaxRecordBytes);
  if (!document) return Error{"card: the character inside is not JSON: " + document.message()};
  auto record = core::Charactor::FromJson(document->Root());
  if (!record) return Error{"card: the character inside is not a record: " + record.message()};
  auto shared = SharedCharacter::FromRecord(**record);
  if (!shared) return Error{"card: " + shared.message()};
  return shared;
}

}  // namespace doodle::share
