/*
 * Checks the JSON input scripts: which events a valid list yields and in what order, which message
 * each kind of bad script gives, and how Load reports file problems. Parse and Load return a
 * result that is either a script or a failure with a message. The tests match parts of that
 * message, so the wording around those parts may change freely.
 */
#include "app/InputScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace doodle::app {
namespace {

using testing::HasSubstr;
using Kind = ScriptEvent::Kind;

TEST(InputScriptParse, ReadsEveryKindSortedByTime) {
  // The times are out of order on purpose: the screenshot at 0 is written last and must come
  // first, and the click at 1.0 moves from fourth place to second.
  auto script = InputScript::Parse(R"([
    {"at": 4, "down": [10, 20]}, {"at": 4.1, "move": [30.5, 40]}, {"at": 4.2, "up": [30.5, 40], "pointer": 2},
    {"at": 1.0, "click": [640, 360]}, {"at": 2, "key": "Escape"}, {"at": 3, "text": "Ab\u0008c"},
    {"at": 3, "editing": "に"}, {"at": 5, "clickNode": "PlayButton"}, {"at": 0, "screenshot": "a.png"}])");
  ASSERT_TRUE(script) << script.message();
  const auto& events = script->events();
  // Stops the test here on a wrong count, since the lines below index up to 8.
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0].kind, Kind::Screenshot);
  EXPECT_EQ(events[0].value, "a.png");
  EXPECT_EQ(events[1].kind, Kind::Click);
  EXPECT_FLOAT_EQ(events[1].x, 640);
  EXPECT_EQ(events[2].value, "Escape");
  // Equal times keep file order.
  EXPECT_EQ(events[3].kind, Kind::Text);
  // The JSON escape for code 8 must arrive as a real backspace character within the text.
  EXPECT_EQ(events[3].value, "Ab\bc");
  EXPECT_EQ(events[4].kind, Kind::Editing);
  EXPECT_EQ(events[5].kind, Kind::Down);
  // This event names no pointer, so it gets 0; the "up" event below asks for 2.
  EXPECT_EQ(events[5].pointer, 0);
  EXPECT_FLOAT_EQ(events[6].x, 30.5f);
  EXPECT_EQ(events[7].kind, Kind::Up);
  EXPECT_EQ(events[7].pointer, 2);
  EXPECT_EQ(events[8].value, "PlayButton");
}

TEST(InputScriptParse, EmptyListIsFine) {
  auto script = InputScript::Parse("[]");
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->events().empty());
}

TEST(InputScriptParse, BadScriptsSayWhatAndWhere) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // Event numbers in the reasons count from 0, so the misspelt "clik" in the second entry is
  // reported as event 1. The two canvas cases lie one step outside: x 1281 and y -1.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"[{\"at\":1,", "not valid JSON"},
      {R"({"at":1,"click":[1,2]})", "needs a JSON list"},
      {R"([42])", "event 0: needs an object"},
      {R"([{"click":[1,2]}])", "event 0: misses \"at\""},
      {R"([{"at":-1,"click":[1,2]}])", "\"at\" needs seconds"},
      {R"([{"at":"1","click":[1,2]}])", "\"at\" needs seconds"},
      {R"([{"at":1}])", "has no action"},
      {R"([{"at":1,"click":[1,2]},{"at":2,"clik":[1,2]}])", "event 1: unknown member \"clik\""},
      {R"([{"at":1,"click":[1,2],"key":"Enter"}])", "two actions"},
      {R"([{"at":1,"click":[1]}])", "needs [x, y]"},
      {R"([{"at":1,"click":["a","b"]}])", "needs [x, y]"},
      {R"([{"at":1,"down":[1281,5]}])", "outside the 1280 × 720 canvas"},
      {R"([{"at":1,"up":[5,-1]}])", "outside the 1280 × 720 canvas"},
      {R"([{"at":1,"key":"Esc"}])", "unknown key \"Esc\""},
      {R"([{"at":1,"key":7}])", "needs a string"},
      {R"([{"at":1,"clickNode":""}])", "non-empty"},
      {R"([{"at":1,"click":[1,2],"pointer":10}])", "\"pointer\" needs"},
  };
  for (const Case& c : cases) {
    auto script = InputScript::Parse(c.json);
    ASSERT_FALSE(script) << c.json;
    EXPECT_THAT(script.message(), HasSubstr(c.reason)) << c.json;
  }
}

TEST(InputScriptParse, RefusesNestingTooDeepToReport) {
  // Reporting the bad value used to serialise all 150,000 levels and overflow the stack.
  const std::string json = R"([{"at":1,"click":)" + std::string(150000, '[') + "1" + std::string(150000, ']') + "}]";
  // About 300,000 bytes must stay under the size limit, or the script would be refused for its
  // size and the depth check would go untested.
  ASSERT_LT(json.size(), InputScript::kMaxBytes);
  auto script = InputScript::Parse(json);
  ASSERT_FALSE(script);
  EXPECT_THAT(script.message(), HasSubstr("nested deeper than 256 levels"));
}

TEST(InputScriptParse, RefusesOversizedInput) {
  // Two brackets round kMaxBytes spaces make the text 2 bytes too long. It is otherwise a valid
  // empty list, so only the size can be the reason for refusal.
  std::string big = "[" + std::string(InputScript::kMaxBytes, ' ') + "]";
  auto script = InputScript::Parse(big);
  ASSERT_FALSE(script);
  EXPECT_THAT(script.message(), HasSubstr("at most"));
}

TEST(InputScriptLoad, NamesTheFileInErrors) {
  auto missing = InputScript::Load("/nonexistent/dir/script.json");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.message(), HasSubstr("/nonexistent/dir/script.json"));

  const auto file = std::filesystem::temp_directory_path() / "doodle_app_script_test.json";
  // The stream is a temporary that closes at the end of this statement, so the text is on file
  // before Load reads it. The first event is valid and the second is not, which is why the message
  // must name event 1.
  std::ofstream(file) << R"([{"at":1,"key":"Enter"},{"at":2,"key":"Nope"}])";
  auto bad = InputScript::Load(file);
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.message(), HasSubstr(file.string()));
  EXPECT_THAT(bad.message(), HasSubstr("event 1"));
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace doodle::app
