/*
 * Converts between bytes and Base64 text through libsodium; the decoder reports bad text as an
 * Error with its length or the position of the fault.
 */
#include "platform/Base64.h"

#include <sodium.h>

namespace doodle::platform {

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  // The length counts a terminating NUL: 3 bytes give 4 characters and a length of 5, and no bytes
  // give 1.
  const size_t length = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(length, '\0');
  sodium_bin2base64(text.data(), length, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

Result<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0)
    return Error{"Base64 text is " + std::to_string(text.size()) + " characters, not a multiple of 4"};
  if (text.empty()) return std::vector<uint8_t>();
  // libsodium maps some bytes outside the alphabet (0xFF reads as '/'), so check the alphabet first.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool inAlphabet =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
    if (!inAlphabet) return Error{"Base64 text is not valid at character " + std::to_string(i)};
  }
  // An upper bound, since padding yields fewer bytes: "AAAAAA==" reserves 6 and decodes to 4, so
  // the vector is cut to length afterwards.
  std::vector<uint8_t> bytes(text.size() / 4 * 3);
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports success even when it stops early, so end is compared
  // too: "AA==AAAA" stops at character 4 and is refused.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    const size_t at = end ? static_cast<size_t>(end - text.data()) : 0;
    return Error{"Base64 text is not valid at character " + std::to_string(at)};
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace doodle::platform
