/*
 * Drives a drawing canvas with pointer events and checks its pixels, its undo and redo lists and
 * its change notification. Stroke and Tap send down, drag and up, then GetNowAppliedTexture2D
 * gives the picture they left. Painted lists the coloured pixels row by row from y = 0, so
 * ElementsAre expects them in that order. A tool or colour chosen through tools() stays in force
 * for later strokes, so it has to be set before the stroke that needs it.
 */
#include "paint/MyCanvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PaintFixtures.h"

namespace doodle::paint {
namespace {

using namespace testing;
using engine::Picture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Kind = Tools::Kind;

// Gives a test a fresh canvas whose picker colour is opaque red. The leading :: in ::testing::Test
// is needed, because inside doodle::paint a plain testing finds the fixtures' own namespace.
class MyCanvasTest : public ::testing::Test {
 protected:
  MyCanvasTest() { canvas.tools().SetColor(engine::Color::FromRgba8(kRed)); }

  // Pours from pixel (0, 0), which on an empty canvas colours all 2500 pixels. The bucket and the
  // colour stay selected afterwards, so a test that wants to draw next must pick its tool again.
  void Fill(engine::Rgba8 color) {
    canvas.tools().SetColor(engine::Color::FromRgba8(color));
    canvas.tools().SelectBaketsu();
    Tap(canvas, 0, 0);
  }

  MyCanvas canvas;
};

TEST_F(MyCanvasTest, StartsTransparentWithThePencilSelected) {
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), Picture(50, 50));
  EXPECT_EQ(canvas.tools().SelectedTool(), Kind::Pencil);
  EXPECT_FALSE(canvas.tools().IsToolButtonPressable(Kind::Pencil));
  EXPECT_TRUE(canvas.tools().IsToolButtonPressable(Kind::Eraser));
  EXPECT_FALSE(canvas.CanUndo());
  EXPECT_FALSE(canvas.CanRedo());
  // The button of the selected tool is the one that cannot be pressed, so with no valid tool
  // selected the pencil's button is free again.
  canvas.tools().SetSelectedTool(Kind::Invalid);
  EXPECT_TRUE(canvas.tools().IsToolButtonPressable(Kind::Pencil));
}

TEST_F(MyCanvasTest, ADragPaintsEveryHalfPixelAndTheReleasePaintsTheEnd) {
  // The line climbs one row for two columns. It crosses y = 1 at x = 1.5 and y = 2 at x = 3.5, so
  // columns 1 and 3 are painted in two rows and the others in one, seven pixels together.
  Stroke(canvas, {{0.5f, 0.5f}, {4.5f, 2.5f}});
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()),
              ElementsAre(Pixel{0, 0}, Pixel{1, 0}, Pixel{1, 1}, Pixel{2, 1}, Pixel{3, 1}, Pixel{3, 2}, Pixel{4, 2}));
  EXPECT_EQ(canvas.GetNowAppliedTexture2D().At(4, 2), kRed);
}

TEST_F(MyCanvasTest, TheLineLeavesItsEndToTheNextStep) {
  canvas.OnPointerDown(0, {0.5f, 0.5f});
  canvas.OnDrag(0, {1.4f, 0.5f});  // less than a pixel: one step, at the start
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{0, 0}));
  // The release paints its own point: x = 1.4 lies in column 1, which the drag had left unpainted.
  canvas.OnPointerUp(0, {1.4f, 0.5f});
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{0, 0}, Pixel{1, 0}));
}

TEST_F(MyCanvasTest, ADragOutsideTheCanvasPaintsNothingUntilItReturns) {
  Stroke(canvas, {{45.5f, 5.5f}, {60.5f, 5.5f}, {60.5f, 20.5f}, {45.5f, 20.5f}});
  const auto painted = Painted(canvas.GetNowAppliedTexture2D());
  // Going out along row 5 paints columns 45 to 49, and coming back along row 20 paints the same
  // five columns. The leg at x = 60.5 adds nothing, and no pixel is pulled in to the edge.
  EXPECT_THAT(painted, SizeIs(10));
  for (const auto& [x, y] : painted) {
    EXPECT_TRUE(y == 5 || y == 20) << y;
    EXPECT_GE(x, 45);
  }
}

TEST_F(MyCanvasTest, APencilTapInTheTopRightCornerPaintsThatPixel) {
  Tap(canvas, 49, 49);
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{49, 49}));
}

TEST_F(MyCanvasTest, TheEraserIsTwoByTwoAndShrinksAtTheTopAndRightEdges) {
  struct Case {
    int x, y;
    std::vector<Pixel> cleared;
  };
  // The block grows right and up from the tapped pixel: (10, 10) also clears column 11 and row 11.
  // At column or row 49 the part beyond the edge is dropped, not moved inwards, so a tap on (49,
  // 49) clears one pixel.
  const Case cases[] = {
      {10, 10, {{10, 10}, {11, 10}, {10, 11}, {11, 11}}},
      {0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {49, 49, {{49, 49}}},
      {49, 10, {{49, 10}}},
      {10, 49, {{10, 49}}},
      {48, 48, {{48, 48}, {49, 48}, {48, 49}, {49, 49}}},
  };
  for (const Case& c : cases) {
    // A new canvas for each case keeps earlier holes out of the count. It is filled first, so a
    // clear pixel can come only from the eraser.
    MyCanvas fresh;
    fresh.tools().SetColor(engine::Color::FromRgba8(kRed));
    fresh.tools().SelectBaketsu();
    Tap(fresh, 0, 0);
    fresh.tools().SelectEraser();
    Tap(fresh, c.x, c.y);
    std::vector<Pixel> cleared;
    const Picture& picture = fresh.GetNowAppliedTexture2D();
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        if (picture.At(x, y) == kClear) cleared.emplace_back(x, y);
    EXPECT_THAT(cleared, ::testing::UnorderedElementsAreArray(c.cleared)) << "eraser at " << c.x << "," << c.y;
  }
}

TEST_F(MyCanvasTest, TheBucketFillsTheEmptyCanvasWithThePickerColour) {
  Fill(kBlue);
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), Picture(50, 50, kBlue));
}

TEST_F(MyCanvasTest, ASecondBucketTapWithTheSameColourDoesNothing) {
  // 0.3 × 255 = 76.5: the comparison is made after rounding the picker colour to 8 bits.
  const engine::Color picked{0.3f, 0.6f, 0.9f, 1};
  canvas.tools().SetColor(picked);
  canvas.tools().SelectBaketsu();
  Tap(canvas, 5, 5);
  canvas.tools().SelectPencil();
  canvas.tools().SetColor(engine::Color::FromRgba8(kRed));
  Tap(canvas, 30, 40);
  // Leaves one step in each list: the fill in the history and the pencil tap in the redo list. A
  // bucket tap that wrongly counted as a change would add to the first or empty the second.
  ASSERT_TRUE(canvas.Undo());
  const Picture before = canvas.GetNowAppliedTexture2D();
  // The hook is set after the preparation, so it counts notifications from the two repeated taps
  // alone.
  int changes = 0;
  canvas.OnChangeTexture2dHistoryAndRedoList = [&] { ++changes; };

  canvas.tools().SetColor(picked);
  canvas.tools().SelectBaketsu();
  Tap(canvas, 5, 5);
  Tap(canvas, 30, 40);

  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), before);
  EXPECT_EQ(canvas.HistoryCount(), 1u);
  EXPECT_TRUE(canvas.CanRedo());
  EXPECT_EQ(changes, 0);
}

TEST_F(MyCanvasTest, ElevenStrokesLeaveTenUndoSteps) {
  Picture afterFirst;
  for (int i = 0; i < 11; ++i) {
    Tap(canvas, i, 0);
    // Keeps a copy of the picture after the first stroke, which is the oldest state that can still
    // be reached once all eleven are drawn.
    if (i == 0) afterFirst = canvas.GetNowAppliedTexture2D();
  }
  const Picture afterAll = canvas.GetNowAppliedTexture2D();
  // The history holds ten steps, so the eleventh stroke pushes out the oldest one, the step back
  // to the blank canvas. Ten undos therefore end at the picture with one pixel, and an eleventh
  // returns false and changes nothing.
  EXPECT_EQ(canvas.HistoryCount(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(canvas.Undo()) << i;
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), afterFirst);
  EXPECT_FALSE(canvas.CanUndo());
  EXPECT_FALSE(canvas.Undo());
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), afterFirst);
  EXPECT_EQ(canvas.RedoCount(), 10u);
  // Redo returns false once its list is empty, which ends the loop. The undone steps have then
  // moved back and the history is at ten again.
  while (canvas.Redo()) {
  }
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), afterAll);
  EXPECT_EQ(canvas.HistoryCount(), 10u);
  EXPECT_FALSE(canvas.CanRedo());
}

TEST_F(MyCanvasTest, ANewStrokeClearsTheRedoList) {
  Tap(canvas, 1, 1);
  Tap(canvas, 2, 2);
  ASSERT_TRUE(canvas.Undo());
  ASSERT_TRUE(canvas.CanRedo());
  Tap(canvas, 3, 3);
  EXPECT_FALSE(canvas.CanRedo());
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{1, 1}, Pixel{3, 3}));
  // The undo returns to the picture before (3, 3), so the dropped stroke at (2, 2) does not come
  // back by this way either.
  ASSERT_TRUE(canvas.Undo());
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{1, 1}));
}

TEST_F(MyCanvasTest, TheButtonsFollowTheListsThroughTheNotification) {
  bool undoPressable = false, redoPressable = false;
  // The handler asks the canvas for its state, so these checks pass only if the notification comes
  // after both lists are up to date. Raised earlier, it would leave a button showing the state
  // before the change.
  canvas.OnChangeTexture2dHistoryAndRedoList = [&] {
    undoPressable = canvas.CanUndo();
    redoPressable = canvas.CanRedo();
  };
  Tap(canvas, 1, 1);
  EXPECT_TRUE(undoPressable);
  EXPECT_FALSE(redoPressable);
  canvas.Undo();
  EXPECT_FALSE(undoPressable);
  EXPECT_TRUE(redoPressable);
  canvas.Redo();
  EXPECT_TRUE(undoPressable);
  EXPECT_FALSE(redoPressable);
}

TEST_F(MyCanvasTest, ASecondTouchStopsTheStrokeUntilEveryTouchHasLifted) {
  canvas.OnPointerDown(1, {10.5f, 10.5f});
  canvas.OnDrag(1, {20.5f, 10.5f});
  const auto beforePinch = Painted(canvas.GetNowAppliedTexture2D());
  // Columns 10 to 20 of row 10, both ends included. What was painted before the second touch
  // stays.
  ASSERT_THAT(beforePinch, SizeIs(11));

  canvas.OnPointerDown(2, {30.5f, 30.5f});
  canvas.OnDrag(1, {20.5f, 20.5f});
  canvas.OnDrag(2, {35.5f, 35.5f});
  canvas.OnPointerUp(2, {35.5f, 35.5f});
  // One finger is left: it still paints nothing, and no line comes from the other finger.
  canvas.OnDrag(1, {40.5f, 40.5f});
  canvas.OnPointerUp(1, {40.5f, 40.5f});
  EXPECT_EQ(Painted(canvas.GetNowAppliedTexture2D()), beforePinch);

  // Every touch lifted: the next stroke begins where its own pointer went down.
  canvas.OnPointerDown(2, {5.5f, 40.5f});
  canvas.OnPointerUp(2, {5.5f, 40.5f});
  auto expected = beforePinch;
  // Row 40 lies above row 10, so appending the pixel keeps the order in which Painted lists them.
  expected.emplace_back(5, 40);
  EXPECT_EQ(Painted(canvas.GetNowAppliedTexture2D()), expected);
  // The interrupted stroke counts as one step and the later tap as the second. The moves in
  // between add none.
  EXPECT_EQ(canvas.HistoryCount(), 2u);
}

TEST_F(MyCanvasTest, OnlyThePointerThatBeganTheStrokeDrawsIt) {
  // A touch elsewhere on the screen first: a later touch on the canvas starts no stroke.
  canvas.OnPointerDown(1, {-100, 10});
  // Pointer 1 is still down, so pointer 2 counts as a second touch although it is the first one on
  // the canvas.
  Stroke(canvas, {{10.5f, 10.5f}, {20.5f, 10.5f}}, 2);
  canvas.OnPointerUp(1, {-100, 10});
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), IsEmpty());

  // Moves of a pointer that is not down (a hovering mouse) do nothing.
  canvas.OnDrag(0, {10.5f, 10.5f});
  canvas.OnPointerUp(0, {10.5f, 10.5f});
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), IsEmpty());
  EXPECT_FALSE(canvas.CanUndo());
}

TEST_F(MyCanvasTest, ComposeBlendsSourceOverAndIsOneUndoStep) {
  Picture under(50, 50, kBlue);
  under.Set(1, 0, {0, 255, 0, 0});  // transparent but coloured: kept as it is under a clear pixel
  under.Set(3, 0, kClear);
  // The pixels (2, 0) and (3, 0) get half-opaque red, the first over blue and the second over
  // nothing. Pixel (4, 0) gets opaque red, while (0, 0) and (1, 0) stay clear in the drawing.
  canvas.tools().SetColor(engine::Color::FromRgba8({255, 0, 0, 128}));
  Tap(canvas, 2, 0);
  Tap(canvas, 3, 0);
  canvas.tools().SetColor(engine::Color::FromRgba8(kRed));
  Tap(canvas, 4, 0);
  const Picture drawing = canvas.GetNowAppliedTexture2D();

  ASSERT_TRUE(canvas.Compose(under).ok());
  const Picture& out = canvas.GetNowAppliedTexture2D();
  EXPECT_EQ(out.At(0, 0), kBlue);
  EXPECT_EQ(out.At(1, 0), (engine::Rgba8{0, 255, 0, 0}));
  // Red gives 255 × 128 / 255 = 128, the blue below keeps 255 × 127 / 255 = 127, and the alpha is
  // 128 + 127 = 255.
  EXPECT_EQ(out.At(2, 0), (engine::Rgba8{128, 0, 127, 255}));
  // Half-opaque over nothing stays itself (a plain mix would halve its alpha).
  EXPECT_EQ(out.At(3, 0), (engine::Rgba8{255, 0, 0, 128}));
  EXPECT_EQ(out.At(4, 0), kRed);

  // Three taps and one compose, so a single undo brings back the whole drawing.
  EXPECT_EQ(canvas.HistoryCount(), 4u);
  ASSERT_TRUE(canvas.Undo());
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), drawing);
}

TEST_F(MyCanvasTest, ComposeAndCutRefuseAPictureOfAnotherSize) {
  Tap(canvas, 1, 1);
  // A refused picture must leave the canvas as it was: the history still holds the one tap and no
  // pixel changes. The message names the size that was given.
  const Status compose = canvas.Compose(Picture(40, 50, kBlue));
  ASSERT_FALSE(compose.ok());
  EXPECT_THAT(compose.message(), ::testing::HasSubstr("40 × 50"));
  EXPECT_FALSE(canvas.Cut(Picture(50, 51)).ok());
  EXPECT_EQ(canvas.HistoryCount(), 1u);
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{1, 1}));
}

TEST_F(MyCanvasTest, CutClearsWhereTheMaskIsTransparent) {
  Fill(kBlue);
  Picture mask(50, 50);
  // Alpha 1 is the least that is not transparent, and it already keeps the pixel. The mask decides
  // what stays but lends no colour, and the cut is undone in one step.
  mask.Set(7, 8, {255, 255, 255, 1});
  ASSERT_TRUE(canvas.Cut(mask).ok());
  EXPECT_THAT(Painted(canvas.GetNowAppliedTexture2D()), ElementsAre(Pixel{7, 8}));
  ASSERT_TRUE(canvas.Undo());
  EXPECT_EQ(canvas.GetNowAppliedTexture2D(), Picture(50, 50, kBlue));
}

}  // namespace
}  // namespace doodle::paint
