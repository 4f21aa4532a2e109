/*
 * Turns a character into bytes and those bytes into a printable code, and back. Going out,
 * WriteCharacterBody fills a ByteWriter and WrapCode deflates the bytes, encodes them as Base64
 * and appends a checksum. Coming in, UnwrapCode undoes those steps, and a ByteReader feeds the
 * body to ReadCharacterBody. The bytes carry no field tags, so the writing and the reading
 * function must keep the same fields in the same order. A change to one needs the same change in
 * the other.
 */
#include "share/CodeText.h"

#include <sodium.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace doodle::share {

void ByteWriter::U16(uint16_t value) {
  U8(static_cast<uint8_t>(value));
  U8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
  U16(static_cast<uint16_t>(value));
  U16(static_cast<uint16_t>(value >> 16));
}

// Seven bits go out per byte, lowest first, and a set top bit says that more follow. 300 is 0x12C,
// so it becomes AC 02; values below 128 take one byte.
void ByteWriter::Varint(uint64_t value) {
  while (value >= 0x80) {
    U8(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  U8(static_cast<uint8_t>(value));
}

void ByteWriter::Text(std::string_view text) {
  Varint(text.size());
  Raw({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool ByteReader::U8(uint8_t& value) {
  // On failure the output and the position stay as they were; failed_ is what makes the later
  // reads fail.
  if (failed_ || at_ >= bytes_.size()) {
    failed_ = true;
    return false;
  }
  value = bytes_[at_++];
  return true;
}

bool ByteReader::U16(uint16_t& value) {
  uint8_t lo = 0, hi = 0;
  if (!U8(lo) || !U8(hi)) return false;
  value = static_cast<uint16_t>(lo | (hi << 8));
  return true;
}

bool ByteReader::U32(uint32_t& value) {
  uint16_t lo = 0, hi = 0;
  if (!U16(lo) || !U16(hi)) return false;
  value = lo | (static_cast<uint32_t>(hi) << 16);
  return true;
}

bool ByteReader::Varint(uint64_t& value) {
  value = 0;
  // Ten bytes are the most a 64-bit value needs, with shifts 0 to 63. If the tenth still has its
  // top bit set, the loop runs out and the reader is marked as failed. AC 02 gives 0x2C + (2 << 7)
  // = 300.
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t byte = 0;
    if (!U8(byte)) return false;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  failed_ = true;
  return false;
}

bool ByteReader::Raw(size_t count, std::span<const uint8_t>& out) {
  // The subtraction cannot wrap because at_ never exceeds the size, whereas at_ + count could for
  // a huge count.
  if (failed_ || count > bytes_.size() - at_) {
    failed_ = true;
    return false;
  }
  // The span views the reader's input and copies nothing, so it lasts only as long as those bytes.
  out = bytes_.subspan(at_, count);
  at_ += count;
  return true;
}

bool ByteReader::Text(std::string& text, size_t maxBytes) {
  uint64_t size = 0;
  std::span<const uint8_t> raw;
  if (!Varint(size)) return false;
  if (size > maxBytes) {
    failed_ = true;
    return false;
  }
  if (!Raw(static_cast<size_t>(size), raw)) return false;
  text.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
  return true;
}

namespace {

// Red sits in the lowest byte, so the little-endian U32 puts the bytes out as r, g, b, a.
// UnpackRgba must mirror this.
uint32_t PackRgba(engine::Rgba8 c) {
  return c.r | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16) |
         (static_cast<uint32_t>(c.a) << 24);
}

engine::Rgba8 UnpackRgba(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr uint8_t kHasMoveName = 1;

}  // namespace

void WriteCharacterBody(ByteWriter& out, const SharedCharacter& shared) {
  const engine::Picture& picture = shared.picture;
  out.U16(static_cast<uint16_t>(picture.width()));
  out.U16(static_cast<uint16_t>(picture.height()));
  out.Text(shared.name);
  out.U8(shared.hissatsuwazaName ? kHasMoveName : 0);
  if (shared.hissatsuwazaName) out.Text(*shared.hissatsuwazaName);
  out.U32(FloatBits(shared.hissatsuwazaColor));

  std::vector<uint32_t> palette;
  std::unordered_map<uint32_t, uint8_t> indexOf;
  for (const engine::Rgba8& pixel : picture.pixels()) {
    const uint32_t packed = PackRgba(pixel);
    if (indexOf.contains(packed)) continue;
    // Index 255 is the last that fits a byte, so a 257th distinct colour drops the palette. The
    // entries left in indexOf are then unused, as the pixel loop tests the palette first.
    if (palette.size() == 256) {
      palette.clear();
      break;
    }
    indexOf.emplace(packed, static_cast<uint8_t>(palette.size()));
    palette.push_back(packed);
  }
  // Zero colours means raw pixels follow.
  out.Varint(palette.size());
  for (uint32_t colour : palette) out.U32(colour);
  for (const engine::Rgba8& pixel : picture.pixels()) {
    if (palette.empty())
      out.U32(PackRgba(pixel));
    else
      out.U8(indexOf.at(PackRgba(pixel)));
  }
}

Result<SharedCharacter> ReadCharacterBody(ByteReader& in) {
  const Error cut{"the character inside is cut short or malformed"};
  uint16_t width = 0, height = 0;
  if (!in.U16(width) || !in.U16(height)) return cut;
  // Checked before anything is sized from these numbers, since the pixel buffer below has width *
  // height entries.
  if (width < 1 || height < 1 || width > SharedCharacter::kMaxSide || height > SharedCharacter::kMaxSide)
    return Error{"picture is " + std::to_string(width) + " × " + std::to_string(height) + ", the limit is " +
                 std::to_string(SharedCharacter::kMaxSide) + " pixels a side"};
  SharedCharacter shared;
  uint8_t flags = 0;
  if (!in.Text(shared.name, SharedCharacter::kMaxTextBytes) || !in.U8(flags)) return cut;
  // An unknown bit could stand for extra fields, whose bytes would then be read as something else.
  // Flags of 3, for example, are refused because 3 & ~1 is 2.
  if (flags & ~kHasMoveName) return Error{"unknown flags " + std::to_string(flags) + " in the character"};
  if (flags & kHasMoveName) {
    std::string move;
    if (!in.Text(move, SharedCharacter::kMaxTextBytes)) return cut;
    shared.hissatsuwazaName = std::move(move);
  }
  uint32_t hueBits = 0;
  uint64_t colours = 0;
  if (!in.U32(hueBits) || !in.Varint(colours)) return cut;
  shared.hissatsuwazaColor = BitsFloat(hueBits);
  if (colours > 256) return Error{"palette of " + std::to_string(colours) + " colours, the limit is 256"};
  std::vector<engine::Rgba8> palette(static_cast<size_t>(colours));
  for (engine::Rgba8& colour : palette) {
    uint32_t packed = 0;
    if (!in.U32(packed)) return cut;
    colour = UnpackRgba(packed);
  }
  std::vector<engine::Rgba8> pixels(static_cast<size_t>(width) * height);
  for (engine::Rgba8& pixel : pixels) {
    if (palette.empty()) {
      uint32_t packed = 0;
      if (!in.U32(packed)) return cut;
      pixel = UnpackRgba(packed);
    } else {
      uint8_t index = 0;
      if (!in.U8(index)) return cut;
      // With 3 colours only 0, 1 and 2 are valid; the check keeps the lookup below inside the
      // palette.
      if (index >= palette.size()) return Error{"pixel colour " + std::to_string(index) + " is not in the palette"};
      pixel = palette[index];
    }
  }
  shared.picture = engine::Picture(width, height, std::move(pixels));
  if (Status s = shared.Check(); !s) return s.error();
  return shared;
}

std::string WrapCode(std::string_view prefix, const std::vector<uint8_t>& body) {
  // compressBound gives the worst-case size; compress2 then overwrites packedSize with the real
  // one, and the buffer is cut to it.
  uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflate failed on a share code");
  packed.resize(packedSize);

  const size_t length = sodium_base64_encoded_len(packed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  std::string text(length, '\0');
  sodium_bin2base64(text.data(), length, packed.data(), packed.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts the terminating NUL that libsodium writes, which must not end up in
  // the code.
  text.pop_back();

  // A dot, eight digits and the NUL need 10 bytes. The zero padding matters, as UnwrapCode expects
  // exactly eight lower-case digits.
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, ".%08lx",
                static_cast<unsigned long>(crc32(0L, packed.data(), static_cast<uInt>(packed.size()))));
  return std::string(prefix) + text + checksum;
}

Result<std::vector<uint8_t>> UnwrapCode(std::string_view prefix, std::string_view text, std::string_view what,
                                        size_t maxBodyBytes) {
  const std::string name(what);
  if (text.size() > kMaxCodeChars)
    return Error{name + " is " + std::to_string(text.size()) + " characters, far longer than any code"};
  std::string code;
  code.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') code.push_back(c);
  if (code.empty()) return Error{name + " is empty"};
  if (code.rfind(prefix, 0) != 0) {
    // Same family, newer version: say so rather than "damaged".
    const size_t dot = code.find('.');
    // The family is the prefix up to its first digit. For "DB1." it is "DB": "DB2.x" is reported
    // as version "DB2", while "DBR1.x" has a letter after DB and is simply not this kind of code.
    const std::string family(prefix.substr(0, prefix.find_first_of("0123456789")));
    const bool sameFamily = code.rfind(family, 0) == 0 && code.size() > family.size() && code[family.size()] >= '0' &&
                            code[family.size()] <= '9';
    if (dot != std::string::npos && sameFamily)
      return Error{name + " has version \"" + code.substr(0, dot) + "\", this game reads \"" +
                   std::string(prefix.substr(0, prefix.size() - 1)) + "\""};
    return Error{"not a " + name + " (it does not start with \"" + std::string(prefix) + "\")"};
  }
  const size_t dot = code.rfind('.');
  // The last dot and eight digits make 9 characters. A dot inside the prefix means that no
  // checksum follows: "DB1.abc" has its only dot at 3, below the prefix size of 4.
  if (dot < prefix.size() || code.size() - dot != 9) return Error{name + " has no checksum at its end"};
  const std::string_view base64 = std::string_view(code).substr(prefix.size(), dot - prefix.size());
  unsigned long expected = 0;
  for (size_t i = dot + 1; i < code.size(); ++i) {
    const char c = code[i];
    const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (digit < 0) return Error{name + " has a checksum that is not hexadecimal"};
    expected = expected * 16 + static_cast<unsigned long>(digit);
  }
  for (char c : base64)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return Error{name + " contains the character '" + std::string(1, c) + "', which codes never contain"};

  // Four letters give three bytes, and the extra 3 covers a partial last group: 7 letters hold 5
  // bytes and get room for 6.
  std::vector<uint8_t> packed(base64.size() / 4 * 3 + 3);
  size_t packedSize = 0;
  const char* end = nullptr;
  // A zero return is not enough, as decoding may stop early; end must also have reached the last
  // letter.
  if (sodium_base642bin(packed.data(), packed.size(), base64.data(), base64.size(), nullptr, &packedSize, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != base64.data() + base64.size())
    return Error{name + " is damaged (its letters do not decode)"};
  packed.resize(packedSize);
  // The checksum covers the deflated bytes, so damage shows before anything is unpacked.
  if (crc32(0L, packed.data(), static_cast<uInt>(packed.size())) != expected)
    return Error{name + " is damaged (its checksum does not match; was it copied whole?)"};

  std::vector<uint8_t> body(maxBodyBytes);
  uLongf bodySize = static_cast<uLongf>(body.size());
  // Also fails for a body larger than any character: the buffer is the limit.
  if (uncompress(body.data(), &bodySize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
    return Error{name + " is damaged (it does not unpack)"};
  body.resize(bodySize);
  return body;
}

}  // namespace doodle::share
