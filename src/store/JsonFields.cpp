/*
 * Reads single fields out of a stored JSON document without letting one bad field stop the rest.
 * The Read overloads differ only in the type test, the getter and the wording they hand to
 * ReadScalar.
 */
#include "store/JsonFields.h"

namespace doodle::store {
namespace {

// Only an absent key is silent. A JSON null goes through the type test like other values, unlike
// in ReadArray, where null counts as missing. `out` is assigned only after the test passes, so the
// caller must set its default beforehand.
template <class T, class Is, class Get>
void ReadScalar(const platform::JsonValue& parent, std::string_view key, T& out, ReadIssues& issues,
                std::string_view expected, Is is, Get get) {
  auto member = parent.Find(key);
  if (!member) return;
  if (!is(*member)) {
    issues.push_back(JsonFields::WrongType(key, expected, member->TypeName()));
    return;
  }
  out = get(*member);
}

}  // namespace

// For "level", "a string" and "number" this gives: field "level" should be a string, found number;
// kept its default.
std::string JsonFields::WrongType(std::string_view key, std::string_view expected, std::string_view found) {
  return "field \"" + std::string(key) + "\" should be " + std::string(expected) + ", found " + std::string(found) +
         "; kept its default";
}

void JsonFields::Read(const platform::JsonValue& parent, std::string_view key, int32_t& out, ReadIssues& issues) {
  ReadScalar(
      parent, key, out, issues, "a 32-bit integer", [](const auto& v) { return v.IsInt32(); },
      [](const auto& v) { return v.GetInt32(); });
}

void JsonFields::Read(const platform::JsonValue& parent, std::string_view key, int64_t& out, ReadIssues& issues) {
  ReadScalar(
      parent, key, out, issues, "a 64-bit integer", [](const auto& v) { return v.IsInt64(); },
      [](const auto& v) { return v.GetInt64(); });
}

void JsonFields::Read(const platform::JsonValue& parent, std::string_view key, std::string& out, ReadIssues& issues) {
  ReadScalar(
      parent, key, out, issues, "a string", [](const auto& v) { return v.IsString(); },
      [](const auto& v) { return std::string(v.GetString()); });
}

// Returns an error instead of keeping a default, which suits ReadArray: the element is skipped and
// reported.
Result<std::string> JsonFields::ReadString(const platform::JsonValue& value) {
  if (!value.IsString()) return Error{"should be a string, found " + std::string(value.TypeName())};
  return std::string(value.GetString());
}

}  // namespace doodle::store
