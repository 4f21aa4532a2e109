#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace doodle::platform {

// A streaming writer: members come out in exactly the order they are written.
class JsonWriter {
 public:
  JsonWriter();
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& StartObject();
  JsonWriter& EndObject();
  JsonWriter& StartArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Int(int32_t value);
  JsonWriter& Int64(int64_t value);
  // Shortest decimal text that reads back as the same 32-bit float.
  JsonWriter& Float(float value);
  JsonWriter& Double(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // Splices an already serialised JSON value.
  JsonWriter& Raw(std::string_view json);

  // The text written so far; the writer is spent afterwards.
  std::string Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A read-only view of one value inside a JsonDocument; valid while the document lives.
class JsonValue {
 public:
  bool IsNull() const;
  bool IsObject() const;
  bool IsArray() const;
  bool IsString() const;
  bool IsBool() const;
  bool IsNumber() const;
  bool IsInt32() const;
  bool IsInt64() const;

  std::optional<JsonValue> Find(std::string_view key) const;
  // Find for members read in the order they were written: tries the member at *order first and
  // steps past it, else falls back to Find for good. Keys read through one `order` must differ
  // (then the first member of that name is found, as Find finds it).
  std::optional<JsonValue> Find(std::string_view key, size_t* order) const;
  size_t Size() const;  // array elements or object members
  JsonValue operator[](size_t index) const;
  // Member name and value of an object's index-th member.
  std::string_view MemberName(size_t index) const;
  JsonValue MemberValue(size_t index) const;

  std::string_view GetString() const;
  int32_t GetInt32() const;
  int64_t GetInt64() const;
  double GetDouble() const;
  float GetFloat() const;
  bool GetBool() const;

  // Checked member reads for records from outside: an error names the key and what was found.
  Result<std::string> StringAt(std::string_view key, size_t* order = nullptr) const;
  Result<int32_t> Int32At(std::string_view key, size_t* order = nullptr) const;
  Result<int64_t> Int64At(std::string_view key, size_t* order = nullptr) const;
  Result<float> FloatAt(std::string_view key, size_t* order = nullptr) const;
  Result<bool> BoolAt(std::string_view key, size_t* order = nullptr) const;

  std::string Serialize() const;
  std::string_view TypeName() const;

 private:
  friend class JsonDocument;
  friend class JsonReader;
  explicit JsonValue(const void* value) : value_(value) {}
  const void* value_;
};

class JsonDocument {
 public:
  // Refuses text over maxBytes or nested deeper than kMaxDepth.
  static Result<JsonDocument> Parse(std::string_view text, size_t maxBytes = kDefaultMaxBytes);
  // The same checks, but parses inside `text` and keeps it: no string is copied. The text is
  // rewritten while parsing, so a caller that may need the original bytes must get them again.
  // Room for kParsePadding bytes past the end (capacity) spares a copy of the text.
  static Result<JsonDocument> ParseOwned(std::string text, size_t maxBytes = kDefaultMaxBytes);
  // ParseOwned that leaves `text` with the caller, who keeps it (rewritten) while reading the
  // document and may take strings out of it afterwards.
  static Result<JsonDocument> ParseInPlace(std::string& text, size_t maxBytes = kDefaultMaxBytes);

  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();

  JsonValue Root() const;

  static constexpr size_t kDefaultMaxBytes = 256u << 20;
  // Arrays and objects inside one another; no document of ours comes near it.
  static constexpr size_t kMaxDepth = 256;
  // The in-place parser scans whole aligned 16-byte blocks, up to 15 bytes past the terminator.
  static constexpr size_t kParsePadding = 16;

 private:
  struct Impl;
  explicit JsonDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Parses many small texts one after another, in place, keeping its memory between them: a record
// that fits its first block allocates nothing for its tree. Each Root is valid until the next Parse.
class JsonReader {
 public:
  JsonReader();
  ~JsonReader();
  JsonReader(const JsonReader&) = delete;
  JsonReader& operator=(const JsonReader&) = delete;

  // JsonDocument::ParseInPlace's checks and rewriting of `text`.
  Result<JsonValue> ParseInPlace(std::string& text, size_t maxBytes = JsonDocument::kDefaultMaxBytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace doodle::platform
