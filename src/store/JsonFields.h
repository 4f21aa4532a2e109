#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"
#include "platform/Json.h"

namespace doodle::store {

// "key" with its quotes, built without `"\"" + std::string`, which GCC 12 at -O3 misreads as an
// overlapping copy (-Wrestrict).
inline std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// What a lenient read of a stored document had to leave out, one readable line each.
using ReadIssues = std::vector<std::string>;

// Lenient reads of stored documents: a missing field keeps the caller's default, a field of the
// wrong type keeps it too and is reported, so one bad field never costs the rest of the document.
class JsonFields {
 public:
  static void Read(const platform::JsonValue& parent, std::string_view key, int32_t& out, ReadIssues& issues);
  static void Read(const platform::JsonValue& parent, std::string_view key, int64_t& out, ReadIssues& issues);
  static void Read(const platform::JsonValue& parent, std::string_view key, std::string& out, ReadIssues& issues);

  // An array of records: nullopt when missing, null or not an array (the last reported); a record
  // that `read` refuses is skipped and reported.
  template <class T, class ReadOne>
  static std::optional<std::vector<T>> ReadArray(const platform::JsonValue& parent, std::string_view key,
                                                 ReadOne&& read, ReadIssues& issues) {
    auto member = parent.Find(key);
    if (!member || member->IsNull()) return std::nullopt;
    if (!member->IsArray()) {
      issues.push_back(WrongType(key, "an array", member->TypeName()));
      return std::nullopt;
    }
    std::vector<T> records;
    records.reserve(member->Size());
    for (size_t i = 0; i < member->Size(); ++i) {
      Result<T> one = read((*member)[i]);
      if (one)
        records.push_back(std::move(*one));
      else
        issues.push_back(Quoted(key) + "[" + std::to_string(i) + "] skipped: " + one.message());
    }
    return records;
  }

  static Result<std::string> ReadString(const platform::JsonValue& value);
  static std::string WrongType(std::string_view key, std::string_view expected, std::string_view found);
};

}  // namespace doodle::store
