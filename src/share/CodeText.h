#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"
#include "share/SharedCharacter.h"

namespace doodle::share {

// Little-endian writer for the compact binary form inside codes.
class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value);
  void U32(uint32_t value);
  void Varint(uint64_t value);
  void Text(std::string_view text);
  void Raw(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Bounds-checked reader: a read past the end fails once and every later read fails too.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U8(uint8_t& value);
  bool U16(uint16_t& value);
  bool U32(uint32_t& value);
  bool Varint(uint64_t& value);
  bool Text(std::string& text, size_t maxBytes);
  bool Raw(size_t count, std::span<const uint8_t>& out);
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// The character inside a share or replay code: size, texts, hue, then the pixels as a palette and
// indices when at most 256 colours are used (every drawing), raw RGBA otherwise.
void WriteCharacterBody(ByteWriter& out, const SharedCharacter& shared);
Result<SharedCharacter> ReadCharacterBody(ByteReader& in);

// prefix + URL-safe Base64 of the deflated body + "." + CRC-32 of the deflated bytes in hex.
std::string WrapCode(std::string_view prefix, const std::vector<uint8_t>& body);
// Inverse of WrapCode; spaces and line breaks anywhere (a chat window's wrapping) are ignored.
// `what` names the code in messages ("share code", "replay code").
Result<std::vector<uint8_t>> UnwrapCode(std::string_view prefix, std::string_view text, std::string_view what,
                                        size_t maxBodyBytes);

// Codes longer than this are refused before any decoding.
inline constexpr size_t kMaxCodeChars = 256u << 10;

}  // namespace doodle::share
