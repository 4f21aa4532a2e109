/*
 * Checks that text stored in a PNG can be found again, in each kind of text chunk the format has,
 * and that damaged or oversized data gives an error instead of text. The tests start from one
 * encoded drawing and either let PngText add to it or splice in chunks built by hand. The
 * hand-built chunks carry a right CRC, so a refusal comes from their content and not from the
 * checksum.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/Png.h"
#include "share/PngText.h"
#include "share/ShareFixtures.h"

namespace doodle::share {
namespace {

using ::testing::HasSubstr;

// Puts the chunk before IEND, which has no data and so takes the last 12 bytes: length, type and
// CRC at 4 each. The png must therefore end with a bare IEND.
std::vector<uint8_t> WithChunk(std::vector<uint8_t> png, const std::string& type, const std::string& data) {
  const size_t iend = png.size() - 12;
  std::vector<uint8_t> chunk;
  // Reserved up front: at -O3 GCC 12 otherwise warns of a write past the empty vector (a false alarm).
  chunk.reserve(12 + type.size() + data.size());
  // PNG numbers are big-endian, and the length counts the data alone.
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(data.size() >> shift));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, hence the 4 bytes skipped.
  const uint32_t crc = static_cast<uint32_t>(crc32(0L, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(iend), chunk.begin(), chunk.end());
  return png;
}

std::string Deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  // compress() has replaced the worst-case size with the real one; without the cut, zero bytes
  // would trail the stream.
  out.resize(size);
  return out;
}

TEST(PngText, TheAddedTextReadsBackAndThePictureStillDecodes) {
  const auto png = platform::EncodePng(testing::Drawing());
  const std::string text = "{\"name\":\"ぴくせる\"}";
  auto card = PngText::Add(png, "doodle-brawl:character", text);
  ASSERT_TRUE(card) << card.message();
  auto found = PngText::Find(*card, "doodle-brawl:character", 1024);
  ASSERT_TRUE(found) << found.message();
  EXPECT_EQ(found->value_or(""), text);
  auto picture = platform::DecodePng(*card);
  ASSERT_TRUE(picture) << picture.message();
  EXPECT_EQ(*picture, testing::Drawing());
  // A keyword that is absent is a success with no value, not an error.
  EXPECT_EQ(PngText::Find(*card, "other", 1024)->has_value(), false);
}

TEST(PngText, EveryTextChunkKindIsRead) {
  const auto png = platform::EncodePng(testing::Drawing());
  // The NUL ending the keyword is appended as a char, since a literal "k\0" would stop at it when
  // made into a string.
  const std::string key = std::string("k") + '\0';
  const std::string z = std::string(1, '\0');
  struct Case {
    const char* type;
    std::string data;
  } cases[] = {
      {"tEXt", key + "plain"},
      {"zTXt", key + z + Deflated("plain")},
      {"iTXt", key + z + z + "en" + z + z + "plain"},
      {"iTXt", key + "\1" + z + z + z + Deflated("plain")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto found = PngText::Find(WithChunk(png, c.type, c.data), "k", 100);
    ASSERT_TRUE(found) << found.message();
    EXPECT_EQ(found->value_or("(none)"), "plain");
  }
}

TEST(PngText, DamageIsReportedNotRead) {
  const auto png = platform::EncodePng(testing::Drawing());
  const std::string key = std::string("k") + '\0';
  auto card = *PngText::Add(png, "k", "some text");
  auto badCrc = card;
  badCrc[png.size() - 12 + 8 + 10] ^= 0x20;
  std::vector<uint8_t> hugeLength = png;
  // 8 bytes of signature and 25 of IHDR come first, so offset 33 is the top byte of the next
  // length.
  hugeLength[33] = 0x7F;  // the chunk after the header claims 2 GB
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"not a PNG", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'}, "not a PNG"},
      {"damaged text", badCrc, "checksum"},
      {"cut short", std::vector<uint8_t>(card.begin(), card.end() - 20), "past the end"},
      {"a length past the end", hugeLength, "past the end"},
      {"too long", WithChunk(png, "tEXt", key + std::string(200, 'x')), "limit is 100"},
      {"a zip bomb", WithChunk(png, "zTXt", key + std::string(1, '\0') + Deflated(std::string(100000, 'x'))),
       "does not unpack"},
      {"an unknown compression", WithChunk(png, "zTXt", key + "\7abc"), "unknown compression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = PngText::Find(c.bytes, "k", 100);
    ASSERT_FALSE(found);
    EXPECT_THAT(found.message(), HasSubstr(c.reason));
  }
}

}  // namespace
}  // namespace doodle::share
