/*
 * Feeds JSON scripts to the replay and checks the final picture, the notes and the error messages.
 * A script is an array whose events run in order on one canvas. An undo or redo with nothing to
 * move gives a note and the replay goes on, while a malformed event makes the whole replay fail
 * with a message that locates it.
 */
#include "paint/PaintReplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PaintFixtures.h"

namespace doodle::paint {
namespace {

using namespace testing;
using engine::Picture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(PaintReplayTest, RunsToolsUndoAndRedoThroughTheCanvas) {
  const auto picture = PaintReplay::Replay(R"([
    {"tool": "bucket", "color": [0, 0, 255], "points": [[3, 3]]},
    {"tool": "eraser", "points": [[10.5, 10.5]]},
    {"tool": "pencil", "color": [255, 0, 0, 255], "points": [[0.5, 0.5], [4.5, 0.5]]},
    "undo",
    {"tool": "redo"},
    {"tool": "cut", "points": [[0.5, 0.5], [20.5, 0.5], [20.5, 20.5], [0.5, 20.5], [0.5, 0.5]]}
  ])");
  ASSERT_TRUE(picture.ok()) << picture.message();
  // The cut keeps columns and rows 0 to 20, which is 441 pixels, and the eraser had cleared four
  // of them: (10, 10) to (11, 11). That leaves 437.
  EXPECT_EQ(Painted(*picture).size(), 21u * 21u - 4u);
  // The undo takes the red line away and the redo brings it back, so columns 0 to 4 are red and
  // column 5 is still the blue fill. An event may be a bare word or an object with a tool.
  EXPECT_EQ(picture->At(4, 0), kRed);
  EXPECT_EQ(picture->At(5, 0), kBlue);
  EXPECT_EQ(picture->At(11, 11), kClear);
  EXPECT_EQ(picture->At(21, 21), kClear);
}

TEST(PaintReplayTest, NotesUndoAndRedoWithNothingToMove) {
  std::vector<std::string> notes;
  const auto picture = PaintReplay::Replay(R"(["undo", {"tool": "pencil", "points": [[1, 1]]}, "redo"])", &notes);
  ASSERT_TRUE(picture.ok());
  EXPECT_THAT(Painted(*picture), ElementsAre(Pixel{1, 1}));
  // Events are counted from 1, and the pencil event between the two counts as well.
  EXPECT_THAT(notes, ElementsAre(HasSubstr("event 1: nothing to undo"), HasSubstr("event 3: nothing to redo")));
}

TEST(PaintReplayTest, RefusesBadScriptsNamingTheEventAndField) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each message is a part of the expected text, so wording around it may change. Points and
  // channels are counted from 1 like events, and a bad second event is reported as event 2 even
  // after a valid first one.
  const Case cases[] = {
      {"[", "not JSON"},
      {R"({"tool": "pencil"})", "JSON array"},
      {R"([42])", "event 1: expected an object"},
      {R"(["pencil"])", "only be \"undo\" or \"redo\""},
      {R"([{"points": [[1, 1]]}])", "tool"},
      {R"(["undo", {"tool": "brush", "points": [[1, 1]]}])", "event 2: unknown tool \"brush\""},
      {R"([{"tool": "pencil"}])", "\"points\" is missing"},
      {R"([{"tool": "pencil", "points": []}])", "non-empty array"},
      {R"([{"tool": "pencil", "points": [[1]]}])", "point 1 must be [x, y]"},
      {R"([{"tool": "pencil", "points": [[1, 1], [1, "2"]]}])", "point 2 must be [x, y]"},
      {R"([{"tool": "pencil", "points": [[1e9, 1]]}])", "beyond"},
      {R"([{"tool": "pencil", "color": [256, 0, 0], "points": [[1, 1]]}])", "channel 1 must be an integer 0..255"},
      {R"([{"tool": "pencil", "color": [0.5, 0, 0], "points": [[1, 1]]}])", "channel 1"},
      {R"([{"tool": "pencil", "color": [0, 0], "points": [[1, 1]]}])", "[r, g, b]"},
  };
  for (const Case& c : cases) {
    const auto result = PaintReplay::Replay(c.script);
    // Stops at the first script that is wrongly accepted, since there is no error message to
    // compare then.
    ASSERT_FALSE(result.ok()) << c.script;
    EXPECT_THAT(result.message(), HasSubstr(c.message)) << c.script;
  }
}

}  // namespace
}  // namespace doodle::paint
