/*
 * Builds a small scene of widgets, drives it with pushed pointer events and checks the values,
 * rectangles and callbacks that result. The fixture constructor loads the scene, and the scene's
 * builder hands the widgets back through the fixture's pointers. Test bodies push events, call
 * Step so the widgets receive them, then read the widgets or the lists their callbacks fill. The
 * layout tests ask for rectangles directly and need no Step. The tests at the end use a bare
 * Engine or the palette table instead of the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/Palette.h"
#include "engine/SceneTest.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace doodle::engine::ui {
namespace {

struct WidgetTest : ::testing::Test {
  WidgetTest() {
    // The builder runs during Load below, after every member is initialised, so the nullptr
    // defaults further down cannot overwrite the addresses it stores.
    test.Register("W", [this](SceneContext& scene) {
      Node& box = scene.root.AddChild("Lang");
      box.SetRect(100, 100, 200, 50);
      dropdown = &box.AddComponent<Dropdown>();
      dropdown->options = {MultilingualText{"日本語", "Japanese"}, MultilingualText{"英語", "English"}};
      dropdown->onValueChanged.push_back([this](int v) { chosen.push_back(v); });
      Node& below = scene.root.AddChild("Below");  // under the open list, drawn later
      below.SetRect(100, 150, 200, 50);
      below.AddComponent<Button>("Below", [this] { ++belowClicks; });
      Node& volume = scene.root.AddChild("Volume");
      volume.SetRect(500, 100, 200, 40);
      slider = &volume.AddComponent<Slider>();
      // Over a width of 200, a range of 0 to 10 makes each whole step 20 wide.
      slider->maxValue = 10;
      slider->wholeNumbers = true;
      Node& picker = scene.root.AddChild("Picker");
      picker.SetRect(500, 300, 200, 100);
      colorPicker = &picker.AddComponent<ColorPicker>();
      Node& title = scene.root.AddChild("Title");
      text = &title.AddComponent<Text>(MultilingualText{"おえかきバトル", "Doodle Brawl"});
    });
    // gtest's fatal ASSERT macros return from the function and cannot be used in a constructor,
    // hence EXPECT.
    EXPECT_TRUE(test.Load("W"));
  }
  // Press and release are queued together, so a single Step has to handle both, in order.
  void Tap(float x, float y) {
    test.input().PushPointerDown(0, x, y);
    test.input().PushPointerUp(0, x, y);
    test.Step();
  }
  SceneTest test;
  Dropdown* dropdown = nullptr;
  Slider* slider = nullptr;
  ColorPicker* colorPicker = nullptr;
  Text* text = nullptr;
  std::vector<int> chosen;
  int belowClicks = 0;
};

TEST_F(WidgetTest, TextAndDropdownFollowTheDisplayLanguage) {
  EXPECT_EQ(text->DisplayText(), "Doodle Brawl");
  EXPECT_EQ(dropdown->CaptionText(), "Japanese");
  // No Step follows the switch, so the language has to be looked up when the text is asked for.
  test.japanese = true;
  EXPECT_EQ(text->DisplayText(), "おえかきバトル");
  EXPECT_EQ(dropdown->CaptionText(), "日本語");
}

TEST_F(WidgetTest, OpenDropdownListTakesTapsOverWhatIsBelow) {
  Tap(200, 125);
  EXPECT_TRUE(dropdown->isExpanded());
  Tap(200, 225);  // second option, over the "Below" button
  EXPECT_FALSE(dropdown->isExpanded());
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_EQ(belowClicks, 0);
  Tap(200, 175);  // closed again: the button gets it
  EXPECT_EQ(belowClicks, 1);
  // Two options make 1 the highest index, so 7 must not be stored as given.
  dropdown->SetValue(7);
  EXPECT_EQ(dropdown->value(), 1);
}

TEST_F(WidgetTest, SliderFollowsPressAndDragWithinItsRange) {
  test.input().PushPointerDown(0, 550, 120);
  test.Step();
  EXPECT_FLOAT_EQ(slider->value(), 2);  // 2.5 rounds to the even neighbour
  // x 2000 lies far beyond the slider's right edge at 700: the drag keeps its hold out there and
  // the value stops at maxValue.
  test.input().PushPointerMove(0, 2000, 120);
  test.Step();
  EXPECT_FLOAT_EQ(slider->value(), 10);
  test.input().PushPointerUp(0, 2000, 120);
  test.Step();
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1);
}

TEST_F(WidgetTest, ColorPickerPicksHueThenSaturationAndValue) {
  std::vector<Color> changes;
  colorPicker->onColorChanged.push_back([&](Color c) { changes.push_back(c); });
  Rect bar = colorPicker->HueBarRect();
  // A third of the way down the bar is a third of the hue circle, 120 degrees.
  test.input().PushPointerDown(0, bar.Center().x, bar.y + bar.height / 3);  // green
  test.input().PushPointerUp(0, bar.Center().x, bar.y + bar.height / 3);
  Rect square = colorPicker->SquareRect();
  test.input().PushPointerDown(0, square.Right() - 0.01f, square.y);  // full saturation and value
  test.input().PushPointerMove(0, 5000, -50);                         // dragged out: clamped
  test.input().PushPointerUp(0, 5000, -50);
  test.Step();
  Color picked = colorPicker->color();
  EXPECT_NEAR(picked.r, 0, 1e-3);
  EXPECT_NEAR(picked.g, 1, 1e-3);
  EXPECT_NEAR(picked.b, 0, 1e-3);
  // Five events make three changes: the press on the bar, the press in the square and the drag.
  // The releases add none.
  EXPECT_EQ(changes.size(), 3u);
  colorPicker->SetColor(palette::Fire);
  Color back = colorPicker->color();
  EXPECT_NEAR(back.r, palette::Fire.r, 1e-4);
  EXPECT_NEAR(back.g, palette::Fire.g, 1e-4);
  EXPECT_NEAR(back.b, palette::Fire.b, 1e-4);
}

TEST_F(WidgetTest, GridPlacesActiveChildrenInRows) {
  Node& holder = test.Find("W")->AddChild("Grid");
  holder.SetRect(0, 0, 250, 400);
  auto& grid = holder.AddComponent<Grid>();
  grid.cellSize = {100, 50};
  grid.spacing = {20, 10};
  for (int i = 0; i < 4; ++i) holder.AddChild("Cell" + std::to_string(i));
  // An inactive child takes up no cell, so child 2 moves into the second column and child 3 starts
  // the next row at y 50 + 10 = 60.
  holder.Child(1).SetActive(false);
  grid.Layout();
  // Two columns need 100 + 20 + 100 = 220 of the 250 available; a third would need 340.
  EXPECT_EQ(grid.ColumnCount(), 2);
  EXPECT_EQ(holder.Child(0).WorldRect(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(holder.Child(2).WorldRect(), (Rect{120, 0, 100, 50}));
  EXPECT_EQ(holder.Child(3).WorldRect(), (Rect{0, 60, 100, 50}));
}

TEST_F(WidgetTest, ImageDrawsAtTheLargestWholeScaleThatFits) {
  Node& frame = test.Find("W")->AddChild("Portrait");
  frame.SetRect(0, 0, 330, 210);
  auto& image = frame.AddComponent<Image>(std::make_shared<Picture>(50, 50));
  // The height limits the scale: 210 / 50 = 4.2, cut to 4, gives 200, and the margins are (330 -
  // 200) / 2 = 65 and (210 - 200) / 2 = 5.
  EXPECT_EQ(image.DrawRect(), (Rect{65, 5, 200, 200}));  // 4×, centred
  image.integerScale = false;
  Rect smooth = image.DrawRect();
  // Without whole scales the picture fills the height of 210, leaving (330 - 210) / 2 = 60 at the
  // side.
  EXPECT_NEAR(smooth.x, 60, 1e-3);
  EXPECT_NEAR(smooth.width, 210, 1e-3);
}

TEST(NodeLayoutTest, AnchorPivotAndScaleCompose) {
  Engine engine;
  engine.scenes().Register("L", [](SceneContext& scene) {
    Node& panel = scene.root.AddChild("Panel");
    panel.anchor = {0.5f, 0.5f};
    panel.pivot = {0.5f, 0.5f};
    panel.size = {400, 200};
    panel.scale = {2, 2};
    Node& corner = panel.AddChild("Corner");
    corner.anchor = {1, 1};
    corner.pivot = {1, 1};
    corner.position = {-10, -10};
    corner.size = {50, 20};
  });
  ASSERT_TRUE(engine.scenes().Load("L"));
  EXPECT_EQ(engine.FindNode("Panel")->WorldRect(), (Rect{240, 160, 800, 400}));
  // The parent's scale applies to offset and size alike: from the panel's far corner (1040, 560),
  // -10 becomes -20, and the 100 × 40 rectangle ends at (1020, 540), so it starts at (920, 500).
  EXPECT_EQ(engine.FindNode("Corner")->WorldRect(), (Rect{920, 500, 100, 40}));
}

TEST(CameraTest, FieldOfViewStaysAValidAngle) {
  Engine engine;
  engine.scenes().Register("C", [](SceneContext& scene) { scene.root.AddComponent<Camera>(); });
  ASSERT_TRUE(engine.scenes().Load("C"));
  auto* camera = engine.FindComponent<Camera>();
  camera->SetFieldOfView(240);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), Camera::kMaxFieldOfView);
  camera->SetFieldOfView(-5);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), Camera::kMinFieldOfView);
}

TEST(PaletteTest, SixteenDistinctNamedColours) {
  // Starting j after i compares each pair once and no colour with itself.
  for (size_t i = 0; i < palette::kAll.size(); ++i)
    for (size_t j = i + 1; j < palette::kAll.size(); ++j) EXPECT_NE(palette::kAll[i].color, palette::kAll[j].color);
}

}  // namespace
}  // namespace doodle::engine::ui
