#pragma once

#include <cstdint>
#include <string_view>

namespace doodle::store::redis {

// The cluster's key → slot function: CRC16 (XMODEM) of the key, or of its hash tag (the text
// between the first '{' and the next '}', when that is not empty), modulo 16384.
class RedisSlot {
 public:
  static constexpr int kSlots = 16384;
  static uint16_t Crc16(std::string_view bytes);
  static std::string_view HashTag(std::string_view key);
  static int Of(std::string_view key);
};

}  // namespace doodle::store::redis
