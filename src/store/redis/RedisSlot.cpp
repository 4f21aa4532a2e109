/*
 * Maps a key to its Redis Cluster slot: Of cuts the key to its hash tag, runs a table-driven CRC16
 * over those bytes and takes the remainder by kSlots, so keys sharing a tag share a slot.
 */
#include "store/redis/RedisSlot.h"

#include <array>

namespace doodle::store::redis {

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[static_cast<size_t>(byte)] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t RedisSlot::Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (unsigned char c : bytes) crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ c) & 0xff]);
  return crc;
}

std::string_view RedisSlot::HashTag(std::string_view key) {
  size_t open = key.find('{');
  if (open == std::string_view::npos) return key;
  size_t close = key.find('}', open + 1);
  // "{}" or an unclosed brace: the whole key is hashed.
  if (close == std::string_view::npos || close == open + 1) return key;
  // For "a{b}c" open is 1 and close is 3, so this gives "b", a view into the key's own bytes.
  return key.substr(open + 1, close - open - 1);
}

int RedisSlot::Of(std::string_view key) { return Crc16(HashTag(key)) % kSlots; }

}  // namespace doodle::store::redis
