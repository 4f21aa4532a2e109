#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto bytes = doodle::platform::DecodeBase64(text);
  // Strict Base64 has one text per byte string: decoding and encoding again gives the input.
  if (bytes && doodle::platform::EncodeBase64(*bytes) != text) __builtin_trap();
  return 0;
}
