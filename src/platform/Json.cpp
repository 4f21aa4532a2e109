/*
 * Writes and reads JSON on top of RapidJSON, which stays out of the header behind Impl structs and
 * an untyped pointer. The writer appends to a string buffer as its calls come. The parsing entry
 * points check the size first and then go through ParseLimited, where DepthLimit passes the
 * reader's events on to a Document. What comes out is read through JsonValue, a bare pointer into
 * that tree, so the JsonDocument or JsonReader behind it must outlive it. After an in-place parse
 * the tree's strings point into the parsed text, which must then stay unmoved and unchanged as
 * well.
 */
#include "platform/Json.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace doodle::platform {
namespace {

// Undoes the const void* that JsonValue stores to keep RapidJSON types out of the header; the
// pointer must come from a RapidJSON value.
const rapidjson::Value& V(const void* p) { return *static_cast<const rapidjson::Value*>(p); }

// Gives, for example: field "x" should be a 32-bit integer, found a string.
std::string KeyError(std::string_view key, std::string_view want, std::string_view found) {
  return "field \"" + std::string(key) + "\" should be " + std::string(want) + ", found " + std::string(found);
}

}  // namespace

struct JsonWriter::Impl {
  // Declared before the writer, which keeps a reference to it.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

JsonWriter::JsonWriter() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
JsonWriter::~JsonWriter() = default;

// RapidJSON places the commas and colons itself from the order of calls, so inside an object each
// value must follow a Key, and each start needs its matching end.
JsonWriter& JsonWriter::StartObject() {
  impl_->writer.StartObject();
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  impl_->writer.EndObject();
  return *this;
}
JsonWriter& JsonWriter::StartArray() {
  impl_->writer.StartArray();
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  impl_->writer.EndArray();
  return *this;
}
JsonWriter& JsonWriter::Key(std::string_view key) {
  impl_->writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
  return *this;
}
JsonWriter& JsonWriter::String(std::string_view value) {
  impl_->writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  return *this;
}
JsonWriter& JsonWriter::Int(int32_t value) {
  impl_->writer.Int(value);
  return *this;
}
JsonWriter& JsonWriter::Int64(int64_t value) {
  impl_->writer.Int64(value);
  return *this;
}
JsonWriter& JsonWriter::Float(float value) {
  if (!std::isfinite(value)) return Null();  // JSON has no NaN or infinity
  char text[32];
  // Formats the float itself rather than a widened double: 0.1f comes out as 0.1, not
  // 0.10000000149011612. The shortest form of a float fits easily in 32 characters.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  impl_->writer.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
  return *this;
}
JsonWriter& JsonWriter::Double(double value) {
  if (!std::isfinite(value)) return Null();
  char text[40];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  (void)ec;
  impl_->writer.RawValue(text, static_cast<size_t>(end - text), rapidjson::kNumberType);
  return *this;
}
JsonWriter& JsonWriter::Bool(bool value) {
  impl_->writer.Bool(value);
  return *this;
}
JsonWriter& JsonWriter::Null() {
  impl_->writer.Null();
  return *this;
}
// The text goes in as it is, without being parsed, so it must be exactly one complete JSON value.
// The object type passed on only tells RapidJSON that this is not a string, which matters where a
// key is due.
JsonWriter& JsonWriter::Raw(std::string_view json) {
  impl_->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
  return *this;
}
std::string JsonWriter::Take() { return std::string(impl_->buffer.GetString(), impl_->buffer.GetSize()); }

bool JsonValue::IsNull() const { return V(value_).IsNull(); }
bool JsonValue::IsObject() const { return V(value_).IsObject(); }
bool JsonValue::IsArray() const { return V(value_).IsArray(); }
bool JsonValue::IsString() const { return V(value_).IsString(); }
bool JsonValue::IsBool() const { return V(value_).IsBool(); }
bool JsonValue::IsNumber() const { return V(value_).IsNumber(); }
// Goes by how RapidJSON stored the number: 3000000000 is an Int64 but not an Int32, and 3.0 is
// neither because it was read as a double.
bool JsonValue::IsInt32() const { return V(value_).IsInt(); }
bool JsonValue::IsInt64() const { return V(value_).IsInt64(); }

// Wraps the key by reference, so the search copies nothing. A value that is not an object gives an
// empty result instead of an assertion.
std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
  const auto& v = V(value_);
  if (!v.IsObject()) return std::nullopt;
  auto it = v.FindMember(rapidjson::Value(rapidjson::StringRef(key.data(), key.size())));
  if (it == v.MemberEnd()) return std::nullopt;
  return JsonValue(&it->value);
}

// For members a, b, c read as a then c: a matches at position 0 and order becomes 1; position 1
// holds b, so order jumps to the maximum and c is searched for. From then on the position is past
// the end and each read is a plain search. A key that is absent ends the quick path in the same
// way.
std::optional<JsonValue> JsonValue::Find(std::string_view key, size_t* order) const {
  if (!order) return Find(key);
  const auto& v = V(value_);
  if (v.IsObject() && *order < v.MemberCount()) {
    const auto& member = *(v.MemberBegin() + *order);
    if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == key) {
      ++*order;
      return JsonValue(&member.value);
    }
  }
  *order = std::numeric_limits<size_t>::max();
  return Find(key);
}

size_t JsonValue::Size() const {
  const auto& v = V(value_);
  if (v.IsArray()) return v.Size();
  if (v.IsObject()) return v.MemberCount();
  return 0;
}
// The value must be an array and index below Size(); there is no error result here. MemberName and
// MemberValue ask the same of an object.
JsonValue JsonValue::operator[](size_t index) const {
  return JsonValue(&V(value_)[static_cast<rapidjson::SizeType>(index)]);
}
std::string_view JsonValue::MemberName(size_t index) const {
  const auto& name = (V(value_).MemberBegin() + index)->name;
  return {name.GetString(), name.GetStringLength()};
}
JsonValue JsonValue::MemberValue(size_t index) const { return JsonValue(&(V(value_).MemberBegin() + index)->value); }

std::string_view JsonValue::GetString() const { return {V(value_).GetString(), V(value_).GetStringLength()}; }
int32_t JsonValue::GetInt32() const { return V(value_).GetInt(); }
int64_t JsonValue::GetInt64() const { return V(value_).GetInt64(); }
double JsonValue::GetDouble() const { return V(value_).GetDouble(); }
float JsonValue::GetFloat() const { return static_cast<float>(V(value_).GetDouble()); }
bool JsonValue::GetBool() const { return V(value_).GetBool(); }

// Wording for error messages. Integers that fit 64 signed bits are "an integer"; fractions and
// larger integers fall through to "a number".
std::string_view JsonValue::TypeName() const {
  const auto& v = V(value_);
  if (v.IsNull()) return "null";
  if (v.IsBool()) return "a boolean";
  if (v.IsObject()) return "an object";
  if (v.IsArray()) return "an array";
  if (v.IsString()) return "a string";
  if (v.IsInt64()) return "an integer";
  return "a number";
}

// This and the other checked reads look the member up, then test its type before using the getter.
// A null value counts as present, so it is reported as the wrong type and not as missing.
Result<std::string> JsonValue::StringAt(std::string_view key, size_t* order) const {
  auto member = Find(key, order);
  if (!member) return Error{"field \"" + std::string(key) + "\" is missing"};
  if (!member->IsString()) return Error{KeyError(key, "a string", member->TypeName())};
  return std::string(member->GetString());
}
Result<int32_t> JsonValue::Int32At(std::string_view key, size_t* order) const {
  auto member = Find(key, order);
  if (!member) return Error{"field \"" + std::string(key) + "\" is missing"};
  // For 3000000000 the message reads "should be a 32-bit integer, found an integer", since
  // TypeName tests for 64 bits.
  if (!member->IsInt32()) return Error{KeyError(key, "a 32-bit integer", member->TypeName())};
  return member->GetInt32();
}
Result<int64_t> JsonValue::Int64At(std::string_view key, size_t* order) const {
  auto member = Find(key, order);
  if (!member) return Error{"field \"" + std::string(key) + "\" is missing"};
  if (!member->IsInt64()) return Error{KeyError(key, "a 64-bit integer", member->TypeName())};
  return member->GetInt64();
}
Result<float> JsonValue::FloatAt(std::string_view key, size_t* order) const {
  auto member = Find(key, order);
  if (!member) return Error{"field \"" + std::string(key) + "\" is missing"};
  if (!member->IsNumber()) return Error{KeyError(key, "a number", member->TypeName())};
  const double d = member->GetDouble();
  // Must come before the cast, because converting a double outside float's range is undefined.
  // 1e39 is a fine double but is refused here.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return Error{KeyError(key, "a 32-bit float", "an out-of-range number")};
  return static_cast<float>(d);
}
Result<bool> JsonValue::BoolAt(std::string_view key, size_t* order) const {
  auto member = Find(key, order);
  if (!member) return Error{"field \"" + std::string(key) + "\" is missing"};
  if (!member->IsBool()) return Error{KeyError(key, "a boolean", member->TypeName())};
  return member->GetBool();
}

// Accept recurses through the tree; the depth limit applied while parsing bounds that recursion.
std::string JsonValue::Serialize() const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  V(value_).Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Lives on the heap, so moving a JsonDocument moves only the pointer: the text and the tree keep
// their addresses, and existing JsonValues stay valid.
struct JsonDocument::Impl {
  std::string text;  // the parsed text when the document was parsed in place: its strings point into it
  rapidjson::Document document;
};

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

namespace {

// Iterative parsing: hostile nesting cannot overflow the stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

Status CheckSize(size_t size, size_t maxBytes) {
  if (size <= maxBytes) return {};
  return Error{"JSON text is " + std::to_string(size) + " bytes, the limit is " + std::to_string(maxBytes)};
}

#if defined(RAPIDJSON_SSE2)
// RapidJSON's SSE2 string scan takes only bytes up to 0x19 for control characters, so raw bytes
// 0x1A-0x1F inside a string would pass. No JSON text holds them raw anywhere.
bool HasRawControlThatSimdMisses(std::string_view text) {
  // Subtracting 0x1A maps the wanted bytes to 0 to 5 and wraps smaller ones to high values, so one
  // unsigned comparison covers both ends. 0x1C gives 2 and min(2, 5) is still 2, a hit; 'A' (0x41)
  // gives 0x27 and 0x10 gives 0xF6, both of which become 5 and differ.
  const __m128i first = _mm_set1_epi8(0x1A);
  const __m128i span = _mm_set1_epi8(0x1F - 0x1A);
  __m128i found = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)), first);
    found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset));  // offset <= span
  }
  if (_mm_movemask_epi8(found) != 0) return true;
  // The last 0 to 15 bytes, too few for a whole block, are checked singly.
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x1A && static_cast<unsigned char>(text[i]) <= 0x1F) return true;
  return false;
}
#else
// Without the SSE2 scan there is nothing to look for, so texts go straight to the in-place parse.
bool HasRawControlThatSimdMisses(std::string_view) { return false; }
#endif

// Both streams read a NUL byte as the end of the text, so a parse that stopped short of the real
// end hid a NUL followed by anything at all: ParseLimited checks where the reader stopped.
// Forwards the reader's events to the document and refuses nesting past kMaxDepth, so every
// reader of the tree may recurse (serialising, flattening) without running out of stack.
class DepthLimit {
 public:
  explicit DepthLimit(rapidjson::Document& document) : document_(document) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned u) { return document_.Uint(u); }
  bool Int64(int64_t i) { return document_.Int64(i); }
  bool Uint64(uint64_t u) { return document_.Uint64(u); }
  bool Double(double d) { return document_.Double(d); }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool copy) {
    return document_.RawNumber(str, length, copy);
  }
  // During an in-place parse copy is false, and the document then keeps a pointer to str instead
  // of its own copy.
  bool String(const char* str, rapidjson::SizeType length, bool copy) { return document_.String(str, length, copy); }
  bool Key(const char* str, rapidjson::SizeType length, bool copy) { return document_.Key(str, length, copy); }
  // The depth is checked before the document sees the event; returning false makes the reader stop
  // at once.
  bool StartObject() { return Enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    --depth_;
    return document_.EndObject(members);
  }
  bool StartArray() { return Enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return document_.EndArray(elements);
  }

  // Tells a refusal for depth from other errors, since the reader itself reports only that its
  // handler ended the parse.
  bool tooDeep() const { return tooDeep_; }

 private:
  // Counts the arrays and objects now open, and the End events count back down. With a limit of
  // 256 the 256th level is accepted and the 257th refused.
  bool Enter() {
    tooDeep_ = ++depth_ > JsonDocument::kMaxDepth;
    return !tooDeep_;
  }

  rapidjson::Document& document_;
  size_t depth_ = 0;
  bool tooDeep_ = false;
};

// Reads one document from `stream` into `document` through the depth limit.
template <unsigned flags, class Stream>
Status ParseLimited(rapidjson::Document& document, Stream& stream, size_t size) {
  rapidjson::ParseResult result;
  bool tooDeep = false;
  // Populate runs this and takes the finished root from the document only if it returns true. It
  // reports no error of its own, so result and tooDeep are carried out by reference.
  auto generate = [&](rapidjson::Document& target) {
    DepthLimit limit(target);
    rapidjson::Reader reader;
    result = reader.Parse<flags>(stream, limit);
    tooDeep = limit.tooDeep();
    return !result.IsError();
  };
  document.Populate(generate);
  // Comes before the general error test: a refusal for depth also sets an error in result, but one
  // whose text would not mention nesting.
  if (tooDeep) {
    return Error{"JSON parse error at offset " + std::to_string(result.Offset()) + ": nested deeper than " +
                 std::to_string(JsonDocument::kMaxDepth) + " levels"};
  }
  if (result.IsError()) {
    return Error{std::string("JSON parse error at offset ") + std::to_string(result.Offset()) + ": " +
                 rapidjson::GetParseError_En(result.Code())};
  }
  // The reader skips trailing white space, so a good parse ends exactly at size. For {} followed
  // by NUL and more text it stops at offset 2, which is short of size and therefore an error.
  if (stream.Tell() != size) {
    return Error{std::string("JSON parse error at offset ") + std::to_string(stream.Tell()) + ": " +
                 rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)};
  }
  return {};
}

}  // namespace

// Copies strings into the document, so text is left unchanged and may go away after the call.
Result<JsonDocument> JsonDocument::Parse(std::string_view text, size_t maxBytes) {
  if (Status s = CheckSize(text.size(), maxBytes); !s) return s.error();
  auto impl = std::make_unique<Impl>();
  // Reads by length, so text needs no terminating NUL; the stream around it skips a UTF-8 byte
  // order mark.
  rapidjson::MemoryStream memory(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
  if (Status s = ParseLimited<kParseFlags>(impl->document, stream, text.size()); !s) return s.error();
  return JsonDocument(std::move(impl));
}

namespace {

Status ParseInside(rapidjson::Document& document, std::string& text) {
  const size_t size = text.size();
  // Has to happen before data() is taken, since growing may move the buffer. A text of 100 bytes
  // needs a capacity of at least 116.
  if (text.capacity() < size + JsonDocument::kParsePadding) text.reserve(size + JsonDocument::kParsePadding);
  rapidjson::InsituStringStream stream(text.data());
  // Skips a byte order mark exactly as the reading stream of Parse does.
  for (unsigned bom : {0xEFu, 0xBBu, 0xBFu})
    if (static_cast<unsigned char>(stream.Peek()) == bom) stream.Take();
  return ParseLimited<kParseFlags | rapidjson::kParseInsituFlag>(document, stream, size);
}

}  // namespace

Result<JsonDocument> JsonDocument::ParseOwned(std::string text, size_t maxBytes) {
  if (Status s = CheckSize(text.size(), maxBytes); !s) return s.error();
  // The copying parse checks every byte and words the error the same way.
  if (HasRawControlThatSimdMisses(text)) return Parse(text, maxBytes);
  auto impl = std::make_unique<Impl>();
  // The text moves to its final place before the parse. A short std::string keeps its characters
  // inside the object, so moving it afterwards would leave the tree pointing at the old place.
  impl->text = std::move(text);
  if (Status s = ParseInside(impl->document, impl->text); !s) return s.error();
  return JsonDocument(std::move(impl));
}

Result<JsonDocument> JsonDocument::ParseInPlace(std::string& text, size_t maxBytes) {
  if (Status s = CheckSize(text.size(), maxBytes); !s) return s.error();
  // On this path text is not rewritten and the document holds its own copies of the strings.
  if (HasRawControlThatSimdMisses(text)) return Parse(text, maxBytes);
  auto impl = std::make_unique<Impl>();
  if (Status s = ParseInside(impl->document, text); !s) return s.error();
  return JsonDocument(std::move(impl));
}

JsonValue JsonDocument::Root() const { return JsonValue(&impl_->document); }

// Tree memory comes from block first and from further heap chunks once 16 KB are used up. The
// order of the fields matters: the document uses the pool and the pool uses block, so they must be
// destroyed in reverse.
struct JsonReader::Impl {
  alignas(16) char block[16 * 1024];
  rapidjson::MemoryPoolAllocator<> pool{block, sizeof block};
  rapidjson::Document document{&pool};
};

// The memory comes with the first parse: a reader kept for the odd text may never parse at all.
JsonReader::JsonReader() = default;
JsonReader::~JsonReader() = default;

Result<JsonValue> JsonReader::ParseInPlace(std::string& text, size_t maxBytes) {
  if (Status s = CheckSize(text.size(), maxBytes); !s) return s.error();
  if (!impl_) impl_ = std::make_unique<Impl>();
  // The last tree goes at once: the pool never frees single values.
  impl_->document.SetNull();
  // Rewinds to the first block and frees the others, so values from the last call are invalid from
  // here on, even if this parse fails. A text over the size limit returns earlier and leaves the
  // last tree alone.
  impl_->pool.Clear();
  // Does the copying parse here instead of calling JsonDocument::Parse, because the tree has to
  // live in this reader's own document and pool.
  if (HasRawControlThatSimdMisses(text)) {
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    if (Status s = ParseLimited<kParseFlags>(impl_->document, stream, text.size()); !s) return s.error();
  } else if (Status s = ParseInside(impl_->document, text); !s) {
    return s.error();
  }
  return JsonValue(&impl_->document);
}

}  // namespace doodle::platform
