/*
 * Checks the scissors overlay, which turns one closed stroke into a mask and hands it to a
 * callback or cuts a canvas with it. Show arms the overlay, the release of the stroke delivers the
 * mask, and the overlay then hides until it is shown again. In a mask, opaque white marks pixels
 * to keep and clear ones are to be removed.
 */
#include "paint/ScissorCanvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "PaintFixtures.h"
#include "paint/MyCanvas.h"
#include "paint/PaintColor.h"

namespace doodle::paint {
namespace {

using namespace testing;
using engine::Picture;
using ::testing::ElementsAre;

// The mask a stroke through these points gives.
Picture MaskOf(std::initializer_list<Point2> points) {
  ScissorCanvas scissors;
  std::optional<Picture> mask;
  // Copies the mask out of the callback, because it arrives as a reference. If the callback does
  // not run, the optional stays empty and the check below reports it.
  scissors.Show([&](const Picture& m) { mask = m; });
  Stroke(scissors, points);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a picture.
  EXPECT_TRUE(mask.has_value());
  EXPECT_FALSE(scissors.IsVisible());
  return mask.value_or(Picture());
}

bool Kept(const Picture& mask, int x, int y) { return mask.At(x, y) == kOpaqueWhite; }

TEST(ScissorCanvasTest, ATapKeepsOnlyThePixelUnderIt) {
  EXPECT_THAT(Painted(MaskOf({{25.5f, 25.5f}})), ElementsAre(Pixel{25, 25}));
}

TEST(ScissorCanvasTest, ASquareOutlineKeepsItselfAndItsInside) {
  const Picture mask = MaskOf({{10.5f, 10.5f}, {39.5f, 10.5f}, {39.5f, 39.5f}, {10.5f, 39.5f}, {10.5f, 10.5f}});
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // Both borders belong to the square: columns and rows 10 to 39, 30 on a side. The outline
      // itself is kept, not just what it encloses.
      const bool inSquare = x >= 10 && x <= 39 && y >= 10 && y <= 39;
      ASSERT_EQ(Kept(mask, x, y), inSquare) << x << "," << y;
      if (!inSquare) {
        ASSERT_EQ(mask.At(x, y), kClear);
      }
    }
}

TEST(ScissorCanvasTest, AnOpenStrokeIsClosedByItsChord) {
  // Three sides of a square; the fourth is the straight line from the end back to the start.
  const Picture mask = MaskOf({{10.5f, 10.5f}, {40.5f, 10.5f}, {40.5f, 40.5f}, {10.5f, 40.5f}});
  // The closing line runs down column 10, from row 40 to row 10. Together with the three drawn
  // sides it bounds 31 × 31 pixels.
  EXPECT_EQ(Painted(mask).size(), 31u * 31u);
  EXPECT_TRUE(Kept(mask, 25, 25));
  EXPECT_FALSE(Kept(mask, 9, 25));
}

TEST(ScissorCanvasTest, AnOutlineMeetingOnlyAtCornersStillCloses) {
  // A diamond of pure diagonal steps: its pixels touch only corner to corner.
  const Picture mask = MaskOf({{25.5f, 10.5f}, {40.5f, 25.5f}, {25.5f, 40.5f}, {10.5f, 25.5f}, {25.5f, 10.5f}});
  EXPECT_TRUE(Kept(mask, 25, 25));
  // One row above the lowest tip at (25, 10). It would be lost if the outside could slip in
  // between two outline pixels that share just a corner.
  EXPECT_TRUE(Kept(mask, 25, 11));
  EXPECT_FALSE(Kept(mask, 0, 0));
  EXPECT_FALSE(Kept(mask, 49, 49));
  // Inside the diamond's bounding box but outside its edge: 14 columns plus 14 rows from the
  // centre, where the edge is at 15.
  EXPECT_FALSE(Kept(mask, 11, 11));
}

TEST(ScissorCanvasTest, BothLoopsOfAFigureEightAreKept) {
  // One stroke, two triangles meeting at the centre like a bow tie.
  const Picture mask = MaskOf(
      {{25.5f, 25.5f}, {40.5f, 40.5f}, {10.5f, 40.5f}, {25.5f, 25.5f}, {40.5f, 10.5f}, {10.5f, 10.5f}, {25.5f, 25.5f}});
  EXPECT_TRUE(Kept(mask, 25, 35)) << "inside the upper loop";
  EXPECT_TRUE(Kept(mask, 25, 15)) << "inside the lower loop";
  // At row 30 the upper triangle spans columns 20 to 30, so column 12 lies outside it. The same
  // holds for column 38 at row 20 in the lower one.
  EXPECT_FALSE(Kept(mask, 12, 30)) << "beside the crossing";
  EXPECT_FALSE(Kept(mask, 38, 20));
  EXPECT_FALSE(Kept(mask, 0, 0));
}

TEST(ScissorCanvasTest, AStrokeRunningOffTheCanvasFollowsTheEdge) {
  // The outline goes round the canvas and touches it near pixel (0, 0) alone. Leaving out the
  // points beyond the edge would therefore keep almost nothing, while following the edge encloses
  // the whole canvas.
  const Picture mask = MaskOf({{0.5f, 0.5f}, {-20, -20}, {70, -20}, {70, 70}, {-20, 70}, {-20, 0.5f}});
  EXPECT_EQ(mask, Picture(50, 50, kOpaqueWhite));
}

TEST(ScissorCanvasTest, TheCutIsOneUndoStepAndRaisesTheHook) {
  MyCanvas canvas;
  canvas.tools().SetColor(engine::Color::FromRgba8(kBlue));
  canvas.tools().SelectBaketsu();
  Tap(canvas, 0, 0);
  ScissorCanvas scissors;
  int applied = 0;
  scissors.Show(canvas, [&] {
    ++applied;
    EXPECT_EQ(canvas.HistoryCount(), 2u);  // the cut is on the canvas when the hook runs
  });
  Stroke(scissors, {{10.5f, 10.5f}, {39.5f, 10.5f}, {39.5f, 39.5f}, {10.5f, 39.5f}, {10.5f, 10.5f}});

  EXPECT_EQ(applied, 1);
  // The outline spans 10 to 39 in both directions, so 30 × 30 pixels of the fill remain.
  EXPECT_EQ(Painted(canvas.GetNowAppliedTexture2D()).size(), 30u * 30u);
  EXPECT_EQ(canvas.GetNowAppliedTexture2D().At(20, 20), kBlue);
  ASSERT_TRUE(canvas.Undo());
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), Picture(50, 50, kBlue));

  // The overlay is hidden after its one stroke: further strokes do nothing.
  Stroke(scissors, {{1.5f, 1.5f}});
  EXPECT_EQ(applied, 1);
}

TEST(ScissorCanvasTest, CancelHidesWithoutCutting) {
  MyCanvas canvas;
  Tap(canvas, 1, 1);
  ScissorCanvas scissors;
  bool applied = false;
  scissors.Show(canvas, [&] { applied = true; });
  scissors.OnPointerDown(0, {20, 20});
  scissors.OnDrag(0, {30, 30});
  scissors.Cancel();
  // The release after the cancel must not finish the stroke that was under way, so the canvas
  // still has the single step from the tap.
  scissors.OnPointerUp(0, {30, 30});
  EXPECT_FALSE(applied);
  EXPECT_FALSE(scissors.IsVisible());
  EXPECT_EQ(canvas.HistoryCount(), 1u);
}

TEST(ScissorCanvasTest, TheOverlayFlashesDarkThenLightEveryHalfSecond) {
  const engine::Color dark{0, 0, 0, 0.5f}, light{1, 1, 1, 0.5f};
  ScissorCanvas scissors;
  scissors.Show([](const Picture&) {});
  EXPECT_EQ(scissors.Tint(), dark);
  scissors.Update(0.25f);
  // The time adds up across updates: 0.25 + 0.24 = 0.49 seconds is still dark, and the next 0.01
  // completes the half second.
  scissors.Update(0.24f);
  EXPECT_EQ(scissors.Tint(), dark);
  scissors.Update(0.01f);
  EXPECT_EQ(scissors.Tint(), light);
  scissors.Update(0.5f);
  EXPECT_EQ(scissors.Tint(), dark);
  scissors.Update(0.5f);
  EXPECT_EQ(scissors.Tint(), light);

  scissors.hide();
  // While hidden, the overlay's clock stands still and the tint stays light. Showing it again
  // starts from dark.
  scissors.Update(0.5f);
  EXPECT_EQ(scissors.Tint(), light);
  scissors.Show([](const Picture&) {});
  EXPECT_EQ(scissors.Tint(), dark);
}

}  // namespace
}  // namespace doodle::paint
