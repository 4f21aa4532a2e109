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
  test.PressKey(Key::Tab);
  EXPECT_TRUE(test.input().WasKeyPressed(Key::Tab));  // no button for it: still there to poll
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

}  // namespace
}  // namespace doodle::engine
