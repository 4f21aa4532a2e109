/*
 * Checks the built-in sample pictures by decoding all of them and looking at the pixels. It holds
 * their sizes, that they differ apart from one known pair, and that they look like drawings with
 * transparent surroundings. Kinds are indexes from 0 to kSamplePictureCount - 1, and anything
 * outside throws.
 */
#include "core/SamplePictures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Picture.h"
#include "platform/Png.h"

namespace doodle::core {
namespace {

std::vector<engine::Picture> DecodeAll() {
  std::vector<engine::Picture> pictures;
  for (int kind = 0; kind < kSamplePictureCount; ++kind) {
    auto decoded = platform::DecodePng(SamplePicturePng(kind));
    EXPECT_TRUE(decoded) << "kind " << kind << ": " << decoded.error().message;
    // An empty picture takes the place of one that fails to decode, so index and kind stay in step
    // for the tests that index this vector.
    pictures.push_back(decoded ? *decoded : engine::Picture());
  }
  return pictures;
}

TEST(SamplePicturesTest, EveryKindDecodesAtItsSize) {
  const auto pictures = DecodeAll();
  for (int kind = 0; kind < kSamplePictureCount; ++kind) {
    const int side = kind < 8 ? 32 : 50;
    EXPECT_EQ(pictures[kind].width(), side) << "kind " << kind;
    EXPECT_EQ(pictures[kind].height(), side) << "kind " << kind;
  }
}

TEST(SamplePicturesTest, OnlyKinds31And32ShareAPicture) {
  const auto pictures = DecodeAll();
  EXPECT_EQ(pictures[31], pictures[32]);
  for (int a = 0; a < kSamplePictureCount; ++a)
    for (int b = a + 1; b < kSamplePictureCount; ++b)
      if (!(a == 31 && b == 32)) {
        EXPECT_NE(pictures[a], pictures[b]) << "kinds " << a << " and " << b;
      }
}

TEST(SamplePicturesTest, PicturesAreDrawingsNotBlankCanvases) {
  // A character fills much of its canvas and keeps transparent surroundings.
  const auto pictures = DecodeAll();
  for (int kind = 0; kind < kSamplePictureCount; ++kind) {
    size_t opaque = 0;
    // Any alpha above zero counts, so soft edges belong to the drawing.
    for (const engine::Rgba8& p : pictures[kind].pixels()) opaque += p.a > 0;
    const size_t total = pictures[kind].pixels().size();
    // The division is whole: a 50 by 50 picture has 2500 pixels and needs more than 833. The next
    // check asks for at least one fully transparent pixel.
    EXPECT_GT(opaque, total / 3) << "kind " << kind;
    EXPECT_LT(opaque, total) << "kind " << kind;
  }
}

TEST(SamplePicturesTest, KindsOutsideTheTableThrow) {
  EXPECT_THROW(SamplePicturePng(-1), std::out_of_range);
  EXPECT_THROW(SamplePicturePng(kSamplePictureCount), std::out_of_range);
  EXPECT_NO_THROW(SamplePicturePng(0));
  EXPECT_NO_THROW(SamplePicturePng(kSamplePictureCount - 1));
}

}  // namespace
}  // namespace doodle::core
