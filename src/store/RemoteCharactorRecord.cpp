/*
 * Turns the JSON stored under a key of the online pool into a character, stopping at the first
 * check that fails; the key is tested before the JSON is parsed.
 */
#include "store/RemoteCharactorRecord.h"

#include "core/RecordValidator.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store {

Result<core::CharactorPtr> RemoteCharactorRecord::Parse(std::string_view key, std::string_view json) {
  // Built before the key is checked, so it takes at most 64 bytes of it.
  std::string where = "online character " + std::string(key.substr(0, 64));
  if (!platform::IsGuid(key)) return Error{where + ": the key is not a GUID"};
  auto doc = platform::JsonDocument::Parse(json, RemoteTreeLayout::kMaxRecordBytes);
  if (!doc) return Error{where + ": " + doc.message()};
  auto charactor = core::Charactor::FromJson(doc->Root());
  if (!charactor) return Error{where + ": " + charactor.message()};
  // An exact comparison: an id that differs from the key only in letter case is refused.
  if ((*charactor)->id != key) return Error{where + ": the record's id is \"" + (*charactor)->id.substr(0, 64) + "\""};
  if (Status s = core::RecordValidator::Check(**charactor); !s) return Error{"online " + s.message()};
  return charactor;
}

}  // namespace doodle::store
