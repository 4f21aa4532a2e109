/*
 * Tests the paint scene's camera and its pinch and wheel zoom, along with the helpers that convert
 * camera frames and read image headers. Scene tests open the scene, push input or press buttons,
 * then step frames so that the scene handles them, and read the drawing, the buttons or the canvas
 * node's scale. Camera tests first install a fake source whose state sits in the fixture. The
 * helper tests need no scene and work on small byte arrays and pictures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "paint/scene/CameraFrame.h"
#include "paint/scene/ImageFileHeader.h"
#include "paint/scene/PaintSceneFixture.h"
#include "paint/scene/PinchInput.h"
#include "paint/scene/WebCam.h"
#include "platform/Png.h"

namespace doodle::paint::testing {
namespace {

using Mode = PaintSceneManager::Mode;

// A camera the test feeds by hand.
struct FakeCamera {
  int starts = 0, stops = 0;
  bool failStart = false, playing = false;
  std::optional<engine::Picture> next;
};

class FakeSource : public ImageSource {
 public:
  explicit FakeSource(FakeCamera& camera) : camera_(camera) {}
  Status Start(int, int, int) override {
    // Counted before the failure check, so failed attempts show up in the count too.
    ++camera_.starts;
    if (camera_.failStart) return Error{"no /dev/video device"};
    camera_.playing = true;
    return {};
  }
  bool IsPlaying() const override { return camera_.playing; }
  void Stop() override {
    ++camera_.stops;
    camera_.playing = false;
  }
  // Hands a frame over once and leaves nothing behind, so later calls report no new frame until
  // the test sets another.
  std::optional<engine::Picture> TakeFrame() override { return std::exchange(camera_.next, std::nullopt); }

 private:
  FakeCamera& camera_;
};

class PaintCameraTest : public PaintSceneTest {
 protected:
  // The camera tests call this before Open. The factory makes a new source at each call, but they
  // share camera_, so starts and stops add up over several openings.
  void WithCamera() {
    PaintPlatform platform = PaintPlatform::Headless();
    platform.openCamera = [this] { return std::make_unique<FakeSource>(camera_); };
    PaintPlatform::Install(scene_.engine(), platform);
  }
  FakeCamera camera_;
};

TEST_F(PaintCameraTest, OkBeforeTheFirstFrameDoesNothingThenTakesTheLowerLeftSquare) {
  WithCamera();
  Open();
  ASSERT_TRUE(scene_.Press("CameraButton").ok());
  EXPECT_EQ(m().mode(), Mode::Camera);
  EXPECT_TRUE(Active("NormalToolsBlocker"));
  EXPECT_FALSE(Interactable("CameraOkButton"));
  EXPECT_FALSE(Active("CameraPreview")) << "no blank square before the first frame";
  // Accepting without a frame is refused in the manager itself and not just by the disabled
  // button, so the mode stays and no undo step appears.
  m().endCamera(true);  // even when called directly
  EXPECT_EQ(m().mode(), Mode::Camera);
  EXPECT_FALSE(m().mainCanvas().CanUndo());

  // 80 × 60: the lower-left 60 × 60 is red, the rest blue.
  engine::Picture frame(80, 60, {0, 0, 255, 255});
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) frame.Set(x, y, {255, 0, 0, 255});
  camera_.next = frame;
  // The frame is delivered once, yet the button and the preview stay active through all three
  // steps: the last frame is kept.
  scene_.StepFrames(3);
  EXPECT_TRUE(Interactable("CameraOkButton"));
  EXPECT_TRUE(Active("CameraPreview"));
  EXPECT_EQ(camera_.starts, 1);  // one stream, not one a frame
  ASSERT_TRUE(scene_.Press("CameraOkButton").ok());
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_EQ(camera_.stops, 1);
  // The 60 × 60 square is scaled to the full 50 × 50 canvas, which makes 2500 pixels. The last
  // column reads source column 49 × 60 / 50 = 58, still red, so any blue would mean the wrong part
  // was taken.
  EXPECT_EQ(Painted(Drawing()).size(), 2500u);
  EXPECT_EQ(Drawing().At(49, 49), (engine::Rgba8{255, 0, 0, 255}));
  // The photo is one undo step.
  ASSERT_TRUE(scene_.Press("UndoButton").ok());
  EXPECT_TRUE(Painted(Drawing()).empty());
}

TEST_F(PaintCameraTest, CancelAndEscapeStopTheStreamAndComposeNothing) {
  WithCamera();
  Open();
  ASSERT_TRUE(scene_.Press("CameraButton").ok());
  // A frame is waiting when the first cancel comes, so the empty drawing at the end shows that it
  // was thrown away. The second round leaves by Escape and must stop the stream as well.
  camera_.next = engine::Picture(50, 50, {9, 9, 9, 255});
  scene_.Step();
  ASSERT_TRUE(scene_.Press("CameraCancelButton").ok());
  EXPECT_EQ(camera_.stops, 1);
  EXPECT_FALSE(camera_.playing);
  ASSERT_TRUE(scene_.Press("CameraButton").ok());
  scene_.input().PushKeyPress(engine::Key::Escape);
  scene_.Step();
  EXPECT_EQ(m().mode(), Mode::Drawing);
  EXPECT_EQ(camera_.stops, 2);
  EXPECT_TRUE(Painted(Drawing()).empty());
  EXPECT_FALSE(m().mainCanvas().CanUndo());
}

TEST_F(PaintCameraTest, NoCameraSaysSoAndIsNotRetriedEveryFrame) {
  WithCamera();
  camera_.failStart = true;
  Open();
  ASSERT_TRUE(scene_.Press("CameraButton").ok());
  // Thirty frames with one start: after a failure the scene shows the message and waits for the
  // user to leave.
  scene_.StepFrames(30);
  EXPECT_EQ(camera_.starts, 1);
  EXPECT_THAT(scene_.Get<engine::ui::Text>("CameraMessage")->DisplayText(), ::testing::HasSubstr("No camera"));
  EXPECT_FALSE(Interactable("CameraOkButton"));
  ASSERT_TRUE(scene_.Press("CameraCancelButton").ok());
  EXPECT_EQ(m().mode(), Mode::Drawing);
}

// Uses the base fixture, so no fake camera is installed.
TEST_F(PaintSceneTest, WithoutCameraSupportTheMessageShows) {
  Open();
  ASSERT_TRUE(scene_.Press("CameraButton").ok());
  EXPECT_THAT(scene_.Get<engine::ui::Text>("CameraMessage")->DisplayText(), ::testing::HasSubstr("No camera"));
}

TEST(CameraFrameTest, YuyvToRgbaFlipsRowsAndChecksTheBuffer) {
  // Two pixels a row, two rows: top row white then black, bottom row mid grey.
  const std::vector<uint8_t> bytes{235, 128, 16, 128, 126, 128, 126, 128};
  // Four bytes hold two pixels as Y, U, Y, V, and U and V at 128 mean no colour. Luma runs from 16
  // for black to 235 for white, so 126 gives (126 - 16) × 255 / 219, about 128. The first row in
  // memory is the top one and becomes y = 1.
  auto picture = CameraFrame::FromYuyv(bytes, 2, 2, 4);
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture->At(0, 1), (engine::Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(picture->At(1, 1), (engine::Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(picture->At(0, 0).r, picture->At(0, 0).g);
  EXPECT_NEAR(picture->At(0, 0).r, 128, 2);
  // Three refusals: seven bytes where two rows of four are needed, an odd width that splits a
  // pixel pair, and a row length of 2 where two pixels take 4 bytes.
  EXPECT_FALSE(CameraFrame::FromYuyv(std::span(bytes).first(7), 2, 2, 4).ok());
  EXPECT_FALSE(CameraFrame::FromYuyv(bytes, 3, 1, 6).ok());
  EXPECT_FALSE(CameraFrame::FromYuyv(bytes, 2, 2, 2).ok());
}

TEST(CameraFrameTest, LowerLeftSquareNearestNeighbour) {
  engine::Picture frame(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) frame.Set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
  // The square's side is the shorter one, 100, so each target pixel reads the source at twice its
  // position: 49 becomes 98. Each source pixel carries its own coordinates in red and green, which
  // shows where it was read.
  const engine::Picture square = CameraFrame::LowerLeftSquare(frame);
  ASSERT_EQ(square.width(), 50);
  ASSERT_EQ(square.height(), 50);
  EXPECT_EQ(square.At(0, 0), (engine::Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(square.At(49, 49), (engine::Rgba8{98, 98, 0, 255}));
  EXPECT_TRUE(CameraFrame::LowerLeftSquare(engine::Picture()).empty());
}

TEST(ImageFileHeaderTest, ReadsPngAndJpegSizesAndRefusesDamage) {
  const auto png = platform::EncodePng(engine::Picture(7, 3));
  auto header = ImageFileHeader::Read(png);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->format, ImageFileHeader::Format::Png);
  EXPECT_EQ(header->width, 7);
  EXPECT_EQ(header->height, 3);
  // SOI, an APP0 segment, then SOF0 with height 480 and width 640.
  const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00,
                                  0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03, 0x01, 0x22, 0x00};
  header = ImageFileHeader::Read(jpeg);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->format, ImageFileHeader::Format::Jpeg);
  EXPECT_EQ(header->width, 640);
  EXPECT_EQ(header->height, 480);
  // Twelve bytes end right after the frame segment's length, before the height and width.
  EXPECT_FALSE(ImageFileHeader::Read(std::span(jpeg).first(12)).has_value());
  // Twenty bytes of a PNG reach the end of the width, so the height is missing.
  EXPECT_FALSE(ImageFileHeader::Read(std::span(png).first(20)).has_value());
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(ImageFileHeader::Read(text).has_value());
  // A segment length that runs past the end.
  const std::vector<uint8_t> runaway{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF, 0x00};
  EXPECT_FALSE(ImageFileHeader::Read(runaway).has_value());
}

class PaintZoomTest : public PaintSceneTest {
 protected:
  // Looks the node up at each call instead of keeping a pointer to it.
  engine::Node& CanvasNode() { return *scene_.Find("Canvas"); }
  float Scale() { return CanvasNode().scale.x; }
  // Two fingers, centred on the canvas, `from` pixels apart; they land in the same frame.
  void Land(float distance) {
    const engine::Vec2 c = PaintSceneManager::kCanvasRect.Center();
    scene_.input().PushPointerDown(1, c.x - distance / 2, c.y);
    scene_.input().PushPointerDown(2, c.x + distance / 2, c.y);
    scene_.Step();
  }
  // Moves both fingers by the same amount in opposite directions, so their midpoint stays on the
  // canvas centre and nothing but the distance changes.
  void Spread(float distance) {
    const engine::Vec2 c = PaintSceneManager::kCanvasRect.Center();
    scene_.input().PushPointerMove(1, c.x - distance / 2, c.y);
    scene_.input().PushPointerMove(2, c.x + distance / 2, c.y);
    scene_.Step();
  }
  void Lift() {
    scene_.input().PushPointerUp(1, 0, 0);
    scene_.input().PushPointerUp(2, 0, 0);
    scene_.Step();
  }
  PinchInput& Pinch() { return *scene_.engine().FindComponent<PinchInput>(); }
};

TEST_F(PaintZoomTest, SpreadingDoublesClampsAndSnapsBackWithoutPainting) {
  Open();
  const engine::Vec2 position = CanvasNode().position, pivot = CanvasNode().pivot;
  Land(100);
  EXPECT_TRUE(Pinch().IsPinching());
  Spread(200);
  EXPECT_FLOAT_EQ(Scale(), 2);
  EXPECT_FLOAT_EQ(Pinch().Ratio(), 2);
  // The point between the fingers stays put.
  const engine::Vec2 c = PaintSceneManager::kCanvasRect.Center();
  const engine::Rect r = CanvasNode().WorldRect();
  EXPECT_NEAR(r.x + r.width / 2, c.x, 0.01);
  // 5000 / 100 would be a scale of 50, so the limit applies.
  Spread(5000);
  EXPECT_FLOAT_EQ(Scale(), PinchToScale::kMaxScale);
  Spread(50);  // ratio 0.5 of the start: below the starting scale snaps back
  EXPECT_FLOAT_EQ(Scale(), 1);
  // Zooming about the fingers may move the node and its pivot, so the snap back has to restore
  // both along with the scale.
  EXPECT_EQ(CanvasNode().position, position);
  EXPECT_EQ(CanvasNode().pivot, pivot);
  Lift();
  EXPECT_TRUE(Painted(Drawing()).empty());
  // Both fingers were down on the canvas during the pinch, yet no stroke was recorded.
  EXPECT_FALSE(m().mainCanvas().CanUndo());

  // A new pinch starts from the current scale.
  Land(100);
  Spread(150);
  Lift();
  Land(100);
  Spread(200);
  // The first pinch leaves 150 / 100 = 1.5 and the second doubles it. Starting again from 1 would
  // give 2.
  EXPECT_FLOAT_EQ(Scale(), 3);
}

TEST_F(PaintZoomTest, FingersOnOneSpotWaitUntilTheyPartAndNeverGiveNaN) {
  Open();
  Land(0);
  EXPECT_FALSE(Pinch().IsPinching());
  EXPECT_EQ(Pinch().Width(), 0);
  EXPECT_EQ(Pinch().Ratio(), 1);
  // Half a pixel is still too little to measure from. With a starting width of 0 the ratio would
  // divide by zero.
  Spread(0.5f);
  EXPECT_FALSE(Pinch().IsPinching());
  Spread(40);
  EXPECT_TRUE(Pinch().IsPinching());
  Spread(80);
  // The pinch began at 40, when the fingers were far enough apart, so 80 / 40 = 2.
  EXPECT_FLOAT_EQ(Scale(), 2);
  EXPECT_TRUE(std::isfinite(CanvasNode().scale.y));
}

TEST_F(PaintZoomTest, APinchCentredOutsideTheCanvasStartsNothing) {
  Open();
  // The midpoint is (150, 700), off the canvas. Moving a finger later does not start the pinch
  // after all.
  scene_.input().PushPointerDown(1, 100, 700);
  scene_.input().PushPointerDown(2, 200, 700);
  scene_.Step();
  EXPECT_FALSE(Pinch().IsPinching());
  EXPECT_EQ(Pinch().Ratio(), 1);
  scene_.input().PushPointerMove(2, 300, 700);
  scene_.Step();
  EXPECT_FLOAT_EQ(Scale(), 1);
}

TEST_F(PaintZoomTest, CtrlWheelZoomsAboutTheCursorUpToTheLimit) {
  Open();
  const engine::Vec2 cursor = At(10, 40);
  // Remembers the canvas point under the cursor, which must still be there after the zoom.
  const Point2 under = m().canvasView().ToCanvas(cursor);
  scene_.input().PushKeyDown(engine::Key::Ctrl);
  scene_.input().PushWheel(cursor.x, cursor.y, 1);
  scene_.Step();
  EXPECT_FLOAT_EQ(Scale(), PinchToScale::kWheelFactor);
  const Point2 after = m().canvasView().ToCanvas(cursor);
  EXPECT_NEAR(after.x, under.x, 0.05);
  EXPECT_NEAR(after.y, under.y, 0.05);
  // Twenty more notches would go past the limit, so the scale has to stop there.
  for (int i = 0; i < 20; ++i) {
    scene_.input().PushWheel(cursor.x, cursor.y, 1);
    scene_.Step();
  }
  EXPECT_FLOAT_EQ(Scale(), PinchToScale::kMaxScale);
  // Painting still lands on the pixel under the pointer.
  scene_.input().PushKeyUp(engine::Key::Ctrl);
  scene_.Step();
  TapPixel(10, 40);
  EXPECT_EQ(Drawing().At(10, 40).a, 255);
  // Zooming out past the start snaps back; without Ctrl the wheel does nothing.
  scene_.input().PushWheel(cursor.x, cursor.y, -3);
  scene_.Step();
  EXPECT_FLOAT_EQ(Scale(), PinchToScale::kMaxScale);
  scene_.input().PushKeyDown(engine::Key::Ctrl);
  scene_.input().PushWheel(cursor.x, cursor.y, -30);
  scene_.Step();
  // Zooming out stops at the starting scale of 1, however far the wheel turns.
  EXPECT_FLOAT_EQ(Scale(), 1);
}

}  // namespace
}  // namespace doodle::paint::testing
