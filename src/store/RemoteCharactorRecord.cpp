#include "store/RemoteCharactorRecord.h"

#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store {

Result<core::CharactorPtr> RemoteCharactorRecord::Parse(std::string_view key, std::string_view json) {
  std::string where = "online character " + std::string(key.substr(0, 64));
  if (!platform::IsGuid(key)) return Error{where + ": the key is not a GUID"};
  auto doc = platform::JsonDocument::Parse(json, RemoteTreeLayout::kMaxRecordBytes);
  if (!doc) return Error{where + ": " + doc.message()};
  auto charactor = core::Charactor::FromJson(doc->Root());
  if (!charactor) return Error{where + ": " + charactor.message()};
  if ((*charactor)->id != key) return Error{where + ": the record's id is \"" + (*charactor)->id.substr(0, 64) + "\""};
  auto png = platform::DecodeBase64((*charactor)->base64image);
  if (!png) return Error{where + ": base64image: " + png.message()};
  auto size = platform::ReadPngSize(*png, {kMaxPictureSide, kMaxPictureSide});
  if (!size) return Error{where + ": picture: " + size.message()};
  return charactor;
}

}  // namespace doodle::store
