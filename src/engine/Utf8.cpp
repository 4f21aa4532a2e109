/*
 * Checks and measures UTF-8 text. Sanitize copies only the sequences that SequenceLength accepts,
 * while Length, Offset and Prefix count lead bytes without checking them, so they expect text that
 * is already valid.
 */
#include "engine/Utf8.h"

namespace doodle::engine {

namespace {

// Length in bytes of the valid sequence starting at text[i], or 0.
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  size_t length;
  char32_t code;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is
    // U+00E9.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return length;
}

}  // namespace

std::string Utf8::Sanitize(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = SequenceLength(text, i);
    if (length == 0) {
      // Skips one byte only, so in C3 41 the broken C3 goes and the letter A after it is kept.
      ++i;
      continue;
    }
    clean.append(text.substr(i, length));
    i += length;
  }
  return clean;
}

int Utf8::Length(std::string_view text) {
  int count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

size_t Utf8::Offset(std::string_view text, int index) {
  if (index <= 0) return 0;
  int seen = 0;
  // For the bytes 61 C3 A9 62, index 2 returns offset 3, as the continuation byte A9 is not
  // counted.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == index) return i;
  return text.size();
}

std::string Utf8::Prefix(std::string_view text, int count) { return std::string(text.substr(0, Offset(text, count))); }

}  // namespace doodle::engine
