/*
 * Checks how an imported photo is scaled and centred on the 50 by 50 canvas. Place works out the
 * size and offset from the photo's sides alone, and LayOut produces the finished picture. An empty
 * crop gives no result without being an error, while an oversized photo is an error.
 */
#include "paint/ImportLayout.h"

#include <gtest/gtest.h>

#include "PaintFixtures.h"

namespace doodle::paint {
namespace {

using namespace testing;
using Placement = ImportLayout::Placement;

TEST(ImportLayoutTest, KeepsTheAspectWithinTheCanvasAndCentres) {
  struct Case {
    int width, height;
    Placement expected;
  };
  // Expected values are width, height, left and top, rounded down. For 100 by 300 the width is 50
  // × 100 / 300 = 16, and the left offset is (50 - 16) / 2 = 17.
  const Case cases[] = {
      {200, 100, {50, 25, 0, 12}},  // rows 12 to 36
      {100, 300, {16, 50, 17, 0}},  // columns 17 to 32
      {51, 50, {50, 49, 0, 0}},    {50, 50, {50, 50, 0, 0}}, {3000, 3000, {50, 50, 0, 0}},
      {1, 100, {1, 50, 24, 0}},  // a sliver keeps one pixel instead of dividing by zero later
      {5000, 1, {50, 1, 0, 24}},
  };
  for (const Case& c : cases) {
    const auto placement = ImportLayout::Place(c.width, c.height);
    ASSERT_TRUE(placement.has_value()) << c.width << " × " << c.height;
    EXPECT_EQ(*placement, c.expected) << c.width << " × " << c.height;
  }
}

TEST(ImportLayoutTest, AnEmptyCropIsCancelled) {
  EXPECT_FALSE(ImportLayout::Place(0, 10).has_value());
  EXPECT_FALSE(ImportLayout::Place(10, 0).has_value());
  EXPECT_FALSE(ImportLayout::Place(-5, 10).has_value());
  auto laidOut = ImportLayout::LayOut(engine::Picture());
  // The call succeeds but holds no picture, so callers must check both.
  ASSERT_TRUE(laidOut.ok());
  EXPECT_FALSE(laidOut->has_value());
}

TEST(ImportLayoutTest, LaysTheResizedPhotoIntoATransparentCanvas) {
  auto laidOut = ImportLayout::LayOut(engine::Picture(200, 100, kRed));
  ASSERT_TRUE(laidOut.ok());
  ASSERT_TRUE(laidOut->has_value());
  const engine::Picture& picture = **laidOut;
  ASSERT_EQ(picture.width(), 50);
  ASSERT_EQ(picture.height(), 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(picture.At(x, y), (y >= 12 && y <= 36) ? kRed : kClear) << x << "," << y;
}

TEST(ImportLayoutTest, RefusesAnOversizedImage) {
  // One side over the limit is enough, even at a height of 1.
  auto laidOut = ImportLayout::LayOut(engine::Picture(ImportLayout::kMaxSourceSide + 1, 1));
  ASSERT_FALSE(laidOut.ok());
  EXPECT_NE(laidOut.message().find("8193"), std::string::npos);
}

}  // namespace
}  // namespace doodle::paint
