/*
 * Checks how far a bucket fill spreads from its start and that it returns the number of pixels it
 * painted. Each test builds a small picture with a known region, fills it, and compares both the
 * count and the pixels, so paint outside the region is noticed too.
 */
#include "paint/BucketFill.h"

#include <gtest/gtest.h>

#include "PaintFixtures.h"

namespace doodle::paint {
namespace {

using namespace testing;
using engine::Picture;

TEST(BucketFillTest, FillsTheWholeEmptyCanvas) {
  Picture picture(50, 50);
  EXPECT_EQ(BucketFill::Fill(picture, 25, 25, kRed), 2500);
  EXPECT_EQ(picture, Picture(50, 50, kRed));
}

TEST(BucketFillTest, NeverCrossesADiagonalCorner) {
  Picture checkerboard(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      if ((x + y) % 2 == 1) checkerboard.Set(x, y, kBlue);
  Picture filled = checkerboard;
  // Pixel 0,0 is clear with blue on its open sides, and the nearest clear pixels touch it only at
  // corners, so just one pixel is painted.
  EXPECT_EQ(BucketFill::Fill(filled, 0, 0, kRed), 1);
  checkerboard.Set(0, 0, kRed);
  EXPECT_EQ(filled, checkerboard);
}

// Open rows of 50 on every even row, joined by one pixel at alternate ends: one long corridor.
Picture CorridorMaze() {
  Picture maze(50, 50, kBlue);
  for (int y = 0; y < 50; y += 2)
    for (int x = 0; x < 50; ++x) maze.Set(x, y, kClear);
  // Rows 1, 5, 9 and so on open at column 49, rows 3, 7, 11 at column 0, so the path runs the full
  // width of each row.
  for (int y = 1; y < 49; y += 2) maze.Set(y % 4 == 1 ? 49 : 0, y, kClear);
  return maze;
}

TEST(BucketFillTest, FollowsALongCorridorToItsEnd) {
  Picture maze = CorridorMaze();
  // 25 open rows of 50 pixels plus 24 joints make 1274.
  const int open = 25 * 50 + 24;
  EXPECT_EQ(BucketFill::Fill(maze, 0, 0, kRed), open);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) EXPECT_NE(maze.At(x, y), kClear) << x << "," << y;
}

TEST(BucketFillTest, StopsAtAnyChannelDifferenceIncludingAlpha) {
  Picture picture(50, 50);
  // A wall of pixels that differ from transparent black only in alpha.
  for (int y = 0; y < 50; ++y) picture.Set(10, y, {0, 0, 0, 1});
  // The wall at column 10 leaves columns 0 to 9, so 500 pixels are painted.
  EXPECT_EQ(BucketFill::Fill(picture, 0, 0, kRed), 10 * 50);
  EXPECT_EQ(picture.At(10, 20), (engine::Rgba8{0, 0, 0, 1}));
  EXPECT_EQ(picture.At(11, 20), kClear);
}

TEST(BucketFillTest, SameColourAndOutsideStartsPaintNothing) {
  Picture picture(50, 50, kRed);
  // Filling with the colour already there counts nothing. Columns and rows run from 0 to 49, so -1
  // and 50 lie just outside.
  EXPECT_EQ(BucketFill::Fill(picture, 3, 3, kRed), 0);
  EXPECT_EQ(BucketFill::Fill(picture, -1, 3, kBlue), 0);
  EXPECT_EQ(BucketFill::Fill(picture, 3, 50, kBlue), 0);
  EXPECT_EQ(picture, Picture(50, 50, kRed));
}

}  // namespace
}  // namespace doodle::paint
