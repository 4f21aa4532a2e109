#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SceneTest.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Panel.h"

namespace doodle::engine {
namespace {

using ui::Button;
using ui::InputField;
using ui::Panel;

// A screen with a back and an OK button and a name field; "Dialog" opens on top of it additively.
struct ShortcutTest : ::testing::Test {
  ShortcutTest() {
    test.Register("Screen", [this](SceneContext& scene) {
      AddButton(scene.root, "Back", {20, 20, 160, 64}, Key::Escape);
      AddButton(scene.root, "Ok", {1000, 600, 200, 80}, Key::Return);
      Node& name = scene.root.AddChild("Name");
      name.SetRect(100, 400, 400, 64);
      field = &name.AddComponent<InputField>();
    });
    test.Register("Dialog", [this](SceneContext& scene) {
      Node& blocker = scene.root.AddChild("Blocker");
      blocker.fillParent = true;
      blocker.AddComponent<Panel>();
      Node& box = blocker.AddChild("Box");
      box.SetRect(340, 160, 600, 400);
      box.AddComponent<Panel>();
      dialogOk = &AddButton(box, "DialogOk", {360, 460, 200, 80}, Key::Return);
      AddButton(box, "DialogCancel", {720, 460, 200, 80}, Key::Escape);
    });
    EXPECT_TRUE(test.Load("Screen"));
  }
  Button& AddButton(Node& parent, const std::string& name, Rect rect, Key key) {
    Node& node = parent.AddChild(name);
    node.SetRect(rect);
    Button& button = node.AddComponent<Button>(name, [this, name] { clicks.push_back(name); });
    button.shortcut = key;
    return button;
  }
  SceneTest test;
  InputField* field = nullptr;
  Button* dialogOk = nullptr;
  std::vector<std::string> clicks;
};

using Clicks = std::vector<std::string>;

TEST_F(ShortcutTest, KeyClicksItsButtonOncePerPressAndIsThenHandled) {
  test.PressKey(Key::Escape);
  EXPECT_EQ(clicks, Clicks{"Back"});
  EXPECT_FALSE(test.input().WasKeyPressed(Key::Escape));  // nobody else acts on it
  test.PressKey(Key::Z);
  EXPECT_TRUE(test.input().WasKeyPressed(Key::Z));  // no button for it: still there to poll
  test.Step();
  EXPECT_EQ(clicks, Clicks{"Back"});
  test.PressKey(Key::Return);
  EXPECT_EQ(clicks, (Clicks{"Back", "Ok"}));
}

TEST_F(ShortcutTest, TopMostButtonWinsAndACoveredOneNeverFires) {
  ASSERT_TRUE(test.Load("Dialog", LoadMode::Additive));
  test.PressKey(Key::Escape);
  test.PressKey(Key::Return);
  EXPECT_EQ(clicks, (Clicks{"DialogCancel", "DialogOk"}));
  // A greyed or hidden button in the dialog does not let the key through to the screen behind.
  dialogOk->interactable = false;
  test.Find("DialogCancel")->SetActive(false);
  test.PressKey(Key::Return);
  test.PressKey(Key::Escape);
  EXPECT_EQ(clicks, (Clicks{"DialogCancel", "DialogOk"}));
  ASSERT_TRUE(test.engine().scenes().Unload("Dialog"));
  test.Step();
  test.PressKey(Key::Escape);
  EXPECT_EQ(clicks, (Clicks{"DialogCancel", "DialogOk", "Back"}));
}

TEST_F(ShortcutTest, LaterSiblingIsAboveAndDisabledButtonsAreSkipped) {
  Node& root = test.engine().scenes().Find("Screen")->root();
  Button& second = AddButton(root, "SecondBack", {200, 20, 160, 64}, Key::Escape);
  test.PressKey(Key::Escape);
  second.interactable = false;
  test.PressKey(Key::Escape);
  EXPECT_EQ(clicks, (Clicks{"SecondBack", "Back"}));
  EXPECT_EQ(test.engine().ShortcutTarget(Key::Unknown), nullptr);
}

TEST_F(ShortcutTest, FieldBeingTypedInKeepsReturnAndEscape) {
  ASSERT_TRUE(test.Type("Name", "Rex", /*submit=*/false));
  test.PressKey(Key::Return);  // ends the edit only
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(test.input().WasKeyPressed(Key::Return));
  EXPECT_TRUE(clicks.empty());
  test.PressKey(Key::Return);  // now it confirms
  EXPECT_EQ(clicks, Clicks{"Ok"});

  ASSERT_TRUE(test.Type("Name", "!", false));
  test.PressKey(Key::Escape);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Rex!");
  EXPECT_FALSE(test.input().WasKeyPressed(Key::Escape));
  EXPECT_EQ(clicks, Clicks{"Ok"});
}

std::string FocusedName(SceneTest& test) {
  Node* focused = test.engine().focus().Focused();
  return focused ? focused->name() : "";
}

TEST_F(ShortcutTest, TabWalksTheReachableWidgetsAndReturnPressesTheFocusedOne) {
  EXPECT_FALSE(test.engine().focus().Visible());  // nothing shows before the keyboard is used
  std::vector<std::string> walked;
  for (int i = 0; i < 4; ++i) {
    test.PressKey(Key::Tab);
    walked.push_back(FocusedName(test));
  }
  // The confirm button first, then on in draw order and round again.
  EXPECT_EQ(walked, (Clicks{"Ok", "Name", "Back", "Ok"}));
  EXPECT_TRUE(test.engine().focus().Visible());
  test.input().PushKeyDown(Key::Shift);
  test.PressKey(Key::Tab);
  test.input().PushKeyUp(Key::Shift);
  EXPECT_EQ(FocusedName(test), "Back");
  test.PressKey(Key::Space);
  test.PressKey(Key::Return);  // the focused Back, not the Return shortcut of Ok
  EXPECT_EQ(clicks, (Clicks{"Back", "Back"}));
  // A pointer press hides the ring; Return goes back to the shortcut only once focus is gone.
  ASSERT_TRUE(test.Tap("Ok"));
  EXPECT_FALSE(test.engine().focus().Visible());
}

TEST_F(ShortcutTest, ArrowsMoveToTheNearestWidgetInThatDirection) {
  test.PressKey(Key::Tab);  // Ok, bottom right
  const std::pair<Key, std::string> moves[] = {
      {Key::Left, "Name"}, {Key::Up, "Back"}, {Key::Down, "Name"}, {Key::Right, "Ok"}, {Key::Right, "Ok"}};
  for (const auto& [key, expected] : moves) {
    test.PressKey(key);
    EXPECT_EQ(FocusedName(test), expected);
  }
}

// A team screen's bottom row: a wide list, the battle button far along the row, and a picture a row
// up but nearer. Right from the list goes along the row, not up to the nearer picture.
TEST_F(ShortcutTest, ArrowsPreferAWidgetInTheSameRowOverANearerOneOffToTheSide) {
  test.Register("Rows", [this](SceneContext& scene) {
    AddButton(scene.root, "List", {320, 520, 440, 64}, Key::Unknown);
    AddButton(scene.root, "Picture", {640, 380, 90, 90}, Key::Unknown);
    AddButton(scene.root, "Battle", {900, 510, 360, 96}, Key::Unknown);
  });
  ASSERT_TRUE(test.Load("Rows"));
  test.PressKey(Key::Tab);
  ASSERT_EQ(FocusedName(test), "List");
  const std::pair<Key, std::string> moves[] = {
      {Key::Right, "Battle"}, {Key::Left, "List"}, {Key::Up, "Picture"}, {Key::Down, "List"}};
  for (const auto& [key, expected] : moves) {
    test.PressKey(key);
    EXPECT_EQ(FocusedName(test), expected);
  }
}

TEST_F(ShortcutTest, ADialogKeepsTheFocusToItselfAndItsFocusedCancelTakesReturn) {
  test.PressKey(Key::Tab);
  ASSERT_TRUE(test.Load("Dialog", LoadMode::Additive));
  test.Step();
  // The screen's Back is covered now: the first visible widget of the dialog takes the focus.
  EXPECT_EQ(FocusedName(test), "DialogOk");
  test.PressKey(Key::Tab);
  test.PressKey(Key::Tab);
  EXPECT_EQ(FocusedName(test), "DialogOk");  // only the two dialog buttons are in the walk
  test.engine().focus().Focus(test.Find("DialogCancel"));
  test.PressKey(Key::Return);
  EXPECT_EQ(clicks, Clicks{"DialogCancel"});
}

}  // namespace
}  // namespace doodle::engine
