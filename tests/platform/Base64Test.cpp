/*
 * Holds the Base64 codec to one strict form: standard alphabet, full padding, and one accepted
 * text for each run of bytes.
 */
#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace doodle::platform {
namespace {

TEST(Base64Test, EncodesStandardPaddedAlphabet) {
  // These bytes split into the six-bit values 62, 63, 60 and 1, so both + and / must appear.
  const std::vector<uint8_t> bytes = {0xfb, 0xff, 0x01};
  EXPECT_EQ(EncodeBase64(bytes), "+/8B");
  const std::vector<uint8_t> two = {'h', 'i'};
  EXPECT_EQ(EncodeBase64(two), "aGk=");
  EXPECT_EQ(EncodeBase64({}), "");
}

TEST(Base64Test, DecodesWhatItEncodes) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  auto back = DecodeBase64(EncodeBase64(bytes));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, bytes);
}

TEST(Base64Test, RefusesAnythingNotStrict) {
  // "aGl=" differs from the valid "aGk=" only in two leftover bits, which must be zero.
  for (const char* bad : {"aGk", "aGk=\n", "aG k=", "aGk-", "a_k=", "aGl=", "====", "aGk=aGk=", "\xff\xff\xff\xff"}) {
    EXPECT_FALSE(DecodeBase64(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace doodle::platform
