/*
 * Plays JSON input scripts against a small real engine scene and checks what the widgets, the
 * focus and the error list show afterwards. Each test parses a script into a player, then steps
 * player and engine together at 60 frames a second. The scene and its focus belong to the fixture,
 * so they outlast a single player within a test.
 */
#include "app/ScriptPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace doodle::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ScriptPlayerTest : public testing::Test {
 protected:
  // Go, Name and More don't overlap, so a scripted point hits one widget at most. Loading runs the
  // builder at once, which is why tests may use button_ and field_ straight away.
  void SetUp() override {
    engine_.scenes().Register("Test", [this](engine::SceneContext& context) {
      engine::Node& go = context.root.AddChild("Go");
      go.SetRect(100, 100, 200, 80);
      button_ = &go.AddComponent<engine::ui::Button>("Go");
      engine::Node& name = context.root.AddChild("Name");
      name.SetRect(100, 300, 400, 80);
      field_ = &name.AddComponent<engine::ui::InputField>();
      engine::Node& more = context.root.AddChild("More");
      more.SetRect(600, 500, 200, 80);
      more.AddComponent<engine::ui::Button>("More");
    });
    ASSERT_TRUE(engine_.scenes().Load("Test"));
  }

  // Screenshots are only recorded by file name, so no image is written.
  ScriptPlayer Player(std::string_view json) {
    auto script = InputScript::Parse(json);
    EXPECT_TRUE(script) << script.message();
    return ScriptPlayer(std::move(*script), [this](const std::string& file) { screenshots_.push_back(file); });
  }

  // The player goes first in each frame, so the engine step that follows sees its input. Script
  // time restarts at 1/60 on every call, and the 1e-9 keeps rounding in the repeated sums from
  // dropping the last frame.
  void Run(ScriptPlayer& player, double seconds) {
    for (double time = 1.0 / 60; time <= seconds + 1e-9; time += 1.0 / 60) {
      player.Advance(time, engine_);
      engine_.Step(1.0f / 60);
    }
  }

  engine::Engine engine_;
  engine::ui::Button* button_ = nullptr;
  engine::ui::InputField* field_ = nullptr;
  std::vector<std::string> screenshots_;
};

// The point 150,120 lies inside Go, which spans 100 to 300 across and 100 to 180 down, so both
// ways of clicking count. The click on Name must precede the text to give the field focus.
TEST_F(ScriptPlayerTest, ClicksByPointAndByNodeNameAndTypes) {
  ScriptPlayer player = Player(R"([{"at":0.1,"click":[150,120]}, {"at":0.3,"clickNode":"Go"},
      {"at":0.5,"clickNode":"Name"}, {"at":0.6,"text":"Ann"}, {"at":0.7,"screenshot":"x.png"}])");
  Run(player, 1);
  EXPECT_EQ(button_->clickCount(), 2);
  EXPECT_EQ(field_->text(), "Ann");
  EXPECT_THAT(screenshots_, ElementsAre("x.png"));
  EXPECT_TRUE(player.Finished());
  EXPECT_TRUE(player.errors().empty());
}

TEST_F(ScriptPlayerTest, ShiftTabWalksTheFocusBackAndLetsShiftGo) {
  auto focusedAfter = [this](std::string_view json) {
    ScriptPlayer player = Player(json);
    Run(player, 0.2);
    EXPECT_TRUE(player.Finished());
    return engine_.focus().Focused();
  };
  // The calls build on each other through the engine's focus. With only two widgets, a plain Tab
  // would also wrap back to the first, and a lost Shift would go unnoticed.
  engine::Node* first = focusedAfter(R"([{"at":0.1,"key":"Tab"}])");
  engine::Node* second = focusedAfter(R"([{"at":0.1,"key":"Tab"}])");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(focusedAfter(R"([{"at":0.1,"key":"Shift+Tab"}])"), first) << "three widgets: Tab alone would go on";
  EXPECT_FALSE(engine_.input().IsKeyHeld(engine::Key::Shift));
}

// A failed event doesn't stop the script: the second still runs and adds its own error.
TEST_F(ScriptPlayerTest, ReportsNodesThatAreMissingOrHidden) {
  ScriptPlayer player = Player(R"([{"at":0.1,"clickNode":"Nobody"}, {"at":0.2,"clickNode":"Go"}])");
  engine_.FindNode("Go")->SetActive(false);
  Run(player, 0.5);
  EXPECT_EQ(button_->clickCount(), 0);
  ASSERT_EQ(player.errors().size(), 2u);
  EXPECT_THAT(player.errors()[0], HasSubstr("script event 0: no active node \"Nobody\" at 0.10 s"));
  EXPECT_THAT(player.errors()[1], HasSubstr("\"Go\""));
}

TEST_F(ScriptPlayerTest, DragWithAFingerIsNotAClickElsewhere) {
  // Pressed on the button, released far away: no click.
  ScriptPlayer player = Player(R"([{"at":0.1,"down":[150,120],"pointer":1}, {"at":0.2,"move":[600,600],"pointer":1},
      {"at":0.3,"up":[600,600],"pointer":1}])");
  Run(player, 0.5);
  EXPECT_EQ(button_->clickCount(), 0);
}

}  // namespace
}  // namespace doodle::app
