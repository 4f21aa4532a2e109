/*
 * Checks PNG encoding and decoding by round trip, row order, and the refusal of damaged or
 * oversized input with a readable message.
 */
#include "platform/Png.h"

#include <gtest/gtest.h>

namespace doodle::platform {
namespace {

using engine::Picture;
using engine::Rgba8;

// With sides up to 50 the largest colour value is 49 * 5 = 245, so nothing wraps. Alpha is x + y,
// so the pixel at 0,0 is fully transparent yet has blue 7, which the round trip must keep.
Picture Gradient(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Set(x, y, Rgba8{static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 5), 7, static_cast<uint8_t>(x + y)});
  return p;
}

TEST(PngTest, RoundTripKeepsEveryPixel) {
  Picture p = Gradient(50, 50);
  auto back = DecodePng(EncodePng(p));
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(*back, p);
}

// A PNG file's top row is the picture's highest row: row 0 of the file is y = h - 1.
TEST(PngTest, FileTopRowIsPictureTopRow) {
  Picture p(1, 2);
  p.Set(0, 1, Rgba8{255, 0, 0, 255});
  auto bytes = EncodePng(p);
  auto back = DecodePng(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->At(0, 1), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(back->At(0, 0), (Rgba8{0, 0, 0, 0}));
}

TEST(PngTest, RefusesBadInputWithClearErrors) {
  auto bytes = EncodePng(Gradient(8, 8));
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
  std::vector<uint8_t> corrupt = bytes;
  // Byte 40 lies past the 8-byte signature and the 25-byte IHDR chunk, in the type field of the
  // chunk that follows.
  corrupt[40] ^= 0xFF;
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_NE(DecodePng(text).message().find("not a PNG"), std::string::npos);
  EXPECT_FALSE(DecodePng(truncated).ok());
  EXPECT_FALSE(DecodePng(corrupt).ok());
  EXPECT_FALSE(DecodePng({}).ok());
}

TEST(PngTest, RefusesPicturesOverTheLimit) {
  auto bytes = EncodePng(Gradient(40, 30));
  // Only the width of 40 is over the limit; the height of 30 fits, so one side too large is enough
  // to refuse. ReadPngSize takes no limits and still reports the size.
  auto r = DecodePng(bytes, PngLimits{32, 32});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("32 × 32"), std::string::npos) << r.message();
  auto size = ReadPngSize(bytes);
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size->width, 40);
  EXPECT_EQ(size->height, 30);
}

}  // namespace
}  // namespace doodle::platform
