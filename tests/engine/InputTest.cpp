/*
 * Pushes pointer, touch, key and text events into the engine's input queue and checks what the
 * scene makes of them. The fixture's scene reports back through callbacks and kept pointers, so a
 * test pushes events, steps a frame and then reads the counters, the log or the field. Pushed
 * events take effect in the next Step, and several pushed before one Step are handled together in
 * the order they came. The last two tests do without the fixture: one fills a bare queue, the
 * other reads the frame's event record.
 */
#include "engine/Input.h"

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

// Flattens each callback into "what:pointerId", so the order of events across several pointers can
// be compared as one list.
class PointerLog : public Behaviour {
 public:
  std::vector<std::string> events;
  // The Log node holds no widget, so this answer is what makes it a target for the pointer.
  bool ReceivesPointer() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Add("click", e); }
  // The name carries the x movement, cut to whole units: a move from 710 to 730 logs "drag20".
  // Movement in y is not recorded.
  void OnDrag(const PointerEvent& e) override { Add("drag" + std::to_string(static_cast<int>(e.delta.x)), e); }
  void OnPointerEnter(const PointerEvent& e) override { Add("enter", e); }
  void OnPointerExit(const PointerEvent& e) override { Add("exit", e); }

 private:
  void Add(std::string what, const PointerEvent& e) { events.push_back(what + ":" + std::to_string(e.pointerId)); }
};

struct InputTest : ::testing::Test {
  InputTest() {
    // The factory runs inside the Load below. By then the members have had their initializers, so
    // the pointers it stores are not reset to null afterwards.
    test.Register("Menu", [this](SceneContext& scene) {
      Node& play = scene.root.AddChild("Play");
      play.SetRect(100, 100, 200, 80);
      play.AddComponent<Button>("Play", [this] { ++plays; });
      Node& covered = scene.root.AddChild("Covered");
      covered.SetRect(400, 100, 200, 80);
      covered.AddComponent<Button>("Covered", [this] { ++coveredClicks; });
      Node& sheet = scene.root.AddChild("Sheet");  // later sibling: on top
      // Spans x 380 to 680 and y 80 to 280, which hides all of Covered (400 to 600, 100 to 180)
      // and leaves Play, ending at x 300, free.
      sheet.SetRect(380, 80, 300, 200);
      sheet.AddComponent<Panel>();
      Node& log = scene.root.AddChild("Log");
      log.SetRect(700, 400, 100, 100);
      logger = &log.AddComponent<PointerLog>();
      Node& name = scene.root.AddChild("Name");
      name.SetRect(100, 400, 400, 64);
      field = &name.AddComponent<InputField>();
      field->characterLimit = 5;
      field->onEndEdit.push_back([this](const std::string& text) { ended.push_back(text); });
    });
    // An ASSERT cannot be used here: it returns from the enclosing function with a value, which a
    // constructor does not allow.
    EXPECT_TRUE(test.Load("Menu"));
  }
  SceneTest test;
  int plays = 0;
  int coveredClicks = 0;
  PointerLog* logger = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> ended;
};

TEST_F(InputTest, ButtonPressedThroughPointerClicksOnceAndShowsPressedTwoFrames) {
  ASSERT_TRUE(test.Press("Play"));
  EXPECT_EQ(plays, 1);
  auto* button = test.Get<Button>("Play");
  // The click landed in the frame before the one Press stepped last: one pressed frame remains.
  EXPECT_TRUE(button->IsPressedVisual());
  test.Step();
  EXPECT_FALSE(button->IsPressedVisual());
  button->interactable = false;
  // Press still succeeds on a disabled button, because it only checks that the button exists and
  // is topmost. The node goes on taking the pointer; just the click is withheld.
  ASSERT_TRUE(test.Press("Play"));
  EXPECT_EQ(plays, 1);
}

TEST_F(InputTest, ReleasingElsewhereIsNoClick) {
  test.input().PushPointerDown(Input::kMouse, 150, 120);
  // The down is inside Play and the up is outside every node, both within one frame.
  test.input().PushPointerUp(Input::kMouse, 900, 650);
  test.Step();
  EXPECT_EQ(plays, 0);
}

TEST_F(InputTest, TopMostNodeTakesThePointerAndBlocksWhatIsBelow) {
  // The point lies in both Covered and Sheet; the later sibling wins.
  EXPECT_EQ(test.engine().HitTest({450, 120}), test.Find("Sheet"));
  Status press = test.Press("Covered");
  ASSERT_FALSE(press);
  EXPECT_NE(press.message().find("\"Sheet\""), std::string::npos);
  // Press gave up before pushing anything, so the events are pushed by hand to show that the
  // engine itself keeps them from the covered button.
  test.input().PushPointerDown(Input::kMouse, 450, 120);
  test.input().PushPointerUp(Input::kMouse, 450, 120);
  test.Step();
  EXPECT_EQ(coveredClicks, 0);
  // An inactive node drops out of hit testing, which lets the same press reach Covered.
  test.Find("Sheet")->SetActive(false);
  ASSERT_TRUE(test.Press("Covered"));
  EXPECT_EQ(coveredClicks, 1);
}

TEST_F(InputTest, AdditiveSceneIsAboveEarlierScenes) {
  test.Register("Overlay", [](SceneContext& scene) {
    Node& blocker = scene.root.AddChild("Blocker");
    blocker.fillParent = true;
    blocker.AddComponent<Panel>();
  });
  // Loaded without stepping a frame: the new scene already counts in the hit test that follows.
  ASSERT_TRUE(test.engine().scenes().Load("Overlay", LoadMode::Additive));
  EXPECT_EQ(test.engine().HitTest({150, 120}), test.Find("Blocker"));
  EXPECT_FALSE(test.Press("Play"));
}

TEST_F(InputTest, TouchesAreSeparatePointersWithDragEnterAndExit) {
  // Touch 1 lands inside Log (700 to 800, 400 to 500), touch 2 outside it.
  test.input().PushPointerDown(1, 710, 410);
  test.input().PushPointerDown(2, 10, 10);
  test.input().PushPointerMove(1, 730, 410);
  test.input().PushPointerMove(2, 720, 420);  // pressed elsewhere: no drag here
  // Released 10 units further on with no move in between, which logs no second drag. The click
  // still comes, since the release is over the node that was pressed.
  test.input().PushPointerUp(1, 740, 410);
  test.Step();
  EXPECT_EQ(logger->events,
            (std::vector<std::string>{"enter:1", "down:1", "drag20:1", "enter:2", "up:1", "click:1", "exit:1"}));
  // Touch 2 entered Log but was never lifted, so it is still down and has no "exit" in the list.
  EXPECT_TRUE(test.input().IsPointerDown(2));
  EXPECT_FALSE(test.input().IsPointerDown(1));
}

TEST_F(InputTest, KeysAreSeenInTheFrameTheyArrive) {
  test.input().PushKeyPress(Key::Escape);
  test.Step();
  // A key press is a down and an up in one go: it counts as pressed for this one frame, yet is no
  // longer held when the frame is over.
  EXPECT_TRUE(test.input().WasKeyPressed(Key::Escape));
  EXPECT_FALSE(test.input().IsKeyHeld(Key::Escape));
  test.Step();
  EXPECT_FALSE(test.input().WasKeyPressed(Key::Escape));
}

TEST_F(InputTest, InputFieldTakesTypedTextWithinItsLimitAndEndsOnReturn) {
  ASSERT_TRUE(test.Type("Name", "ドゥードゥル!", /*submit=*/false));
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(test.input().WantsTextInput());
  EXPECT_EQ(field->text(), "ドゥードゥ");  // five code points, not five bytes
  // The three events apply in turn: Backspace leaves four code points, Left moves the caret from 4
  // to 3, and the composition is shown at the caret without entering text().
  test.input().PushKeyPress(Key::Backspace);
  test.input().PushKeyPress(Key::Left);
  test.input().PushComposition("か", 1);
  test.Step();
  EXPECT_EQ(field->text(), "ドゥード");
  EXPECT_EQ(field->caret(), 3);
  EXPECT_EQ(field->DisplayText(), "ドゥーかド");
  // Goes in at caret 3 and brings the text to exactly the limit of five. Since it is queued ahead
  // of Return, the end-edit callback already sees it.
  test.input().PushText("a");
  test.input().PushKeyPress(Key::Return);
  test.Step();
  EXPECT_EQ(field->text(), "ドゥーaド");
  EXPECT_EQ(ended, (std::vector<std::string>{"ドゥーaド"}));
  EXPECT_FALSE(test.input().WantsTextInput());
}

TEST_F(InputTest, InputFieldDropsBrokenUtf8AndControlsAndEndsEditWhenTappingElsewhere) {
  const char typed[] = "a\xff\xc0\x80\0\n\tb\xed\xa0\x80";  // bad lead, overlong, NUL, controls, surrogate
  // The explicit length keeps the bytes after the embedded NUL, where a plain C string would end;
  // the 1 taken off is the literal's own terminator.
  ASSERT_TRUE(test.Type("Name", std::string(typed, sizeof typed - 1), false));
  EXPECT_EQ(field->text(), "ab");
  ASSERT_TRUE(test.Press("Play"));
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
  // No field has the focus any more, so this text goes nowhere.
  test.input().PushText("zz");
  test.Step();
  EXPECT_EQ(field->text(), "ab");
}

TEST(InputQueueTest, AFloodOfEventsIsCapped) {
  Input input;
  // Nothing steps, so the queue is never emptied. Identical moves are not merged, and the ten
  // beyond the cap are dropped.
  for (size_t i = 0; i < Input::kMaxQueued + 10; ++i) input.PushPointerMove(0, 1, 1);
  EXPECT_EQ(input.QueuedCount(), Input::kMaxQueued);
}

// Several players at one computer: every event of the frame keeps its device and time, in the
// order it came, and the plugged controllers are known to scenes loaded later.
TEST(InputDevicesTest, FrameEventsKeepDeviceAndTimeAndControllersAreTracked) {
  SceneTest test;
  Input& input = test.input();
  input.PushControllerAdded(7);
  input.PushControllerAdded(3);
  // The times here do not rise (2.5, 2.25, 2.75), so sorting by time would break the expected
  // order.
  input.PushKeyDown(Key::Keypad7, 2.5);
  input.PushPointerDown(2, 10, 20, 2.25);
  input.PushControllerButtonDown(3, ControllerButton::RightShoulder, 2.75);
  input.PushPointerDown(Input::kMouse, 1, 1);
  test.Step();
  const auto& events = input.FrameEvents();
  // The indexing below needs all six. Entries 0 and 1 are the two controllers being added, so the
  // key is entry 2.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[2].device, InputDevice::Keyboard);
  EXPECT_EQ(events[2].timestamp, 2.5);
  EXPECT_EQ(events[3].device, InputDevice::Touch);
  EXPECT_EQ(events[3].timestamp, 2.25);
  EXPECT_EQ(events[4].device, InputDevice::Controller);
  EXPECT_EQ(events[4].deviceId, 3);
  EXPECT_EQ(events[4].button, ControllerButton::RightShoulder);
  EXPECT_EQ(events[5].device, InputDevice::Mouse);
  EXPECT_TRUE(input.WasKeyPressed(Key::Keypad7));
  // Listed in the order they were plugged in, not by id.
  EXPECT_EQ(input.Controllers(), (std::vector<int>{7, 3}));

  input.PushControllerRemoved(7);
  test.Step();
  EXPECT_EQ(input.Controllers(), std::vector<int>{3});
  // A frame without new events leaves the record empty; nothing carries over from the frame
  // before.
  test.Step();
  EXPECT_TRUE(input.FrameEvents().empty());
}

}  // namespace
}  // namespace doodle::engine
