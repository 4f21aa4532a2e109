/*
 * Exercises the JSON writer and both ways of parsing: Parse, and ParseOwned, which keeps the text
 * and points its strings into it. Several tests feed one text to both and compare the results or
 * the error messages, so the two must accept and refuse alike. The rest covers exact numbers,
 * checked field reads and the limits on size and nesting.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace doodle::platform {
namespace {

TEST(JsonTest, WriterKeepsMemberOrderAndShortestFloats) {
  JsonWriter w;
  // Widened to double, 0.2f would print as 0.20000000298023224, so the writer has to format it as
  // a float.
  w.StartObject().Key("z").Int(1).Key("a").Float(0.2f).Key("m").Float(0.0f).Key("t").Int64(638000000000000000);
  w.Key("s").String("ん\"\n").Key("l").StartArray().Bool(true).Null().EndArray().EndObject();
  EXPECT_EQ(w.Take(), R"({"z":1,"a":0.2,"m":0,"t":638000000000000000,"s":"ん\"\n","l":[true,null]})");
}

TEST(JsonTest, ParsedFloatReadsBackExactly) {
  JsonWriter w;
  const float hue = 0.123456789f;
  w.StartObject().Key("h").Float(hue).EndObject();
  auto doc = JsonDocument::Parse(w.Take());
  ASSERT_TRUE(doc.ok());
  // Exact equality is meant here: the written text must carry enough digits to give back the same
  // float.
  EXPECT_EQ(*doc->Root().FloatAt("h"), hue);
}

TEST(JsonTest, CheckedReadsNameTheKeyAndTheProblem) {
  // 3000000000 is above the 32-bit maximum of 2147483647, so the same field fails as an Int32 and
  // reads as an Int64.
  auto doc = JsonDocument::Parse(R"({"n":"x","i":3000000000,"f":"1"})");
  ASSERT_TRUE(doc.ok());
  auto root = doc->Root();
  EXPECT_EQ(root.Int32At("i").message(), "field \"i\" should be a 32-bit integer, found an integer");
  EXPECT_EQ(*root.Int64At("i"), 3000000000);
  EXPECT_EQ(root.FloatAt("f").message(), "field \"f\" should be a number, found a string");
  EXPECT_EQ(root.StringAt("missing").message(), "field \"missing\" is missing");
}

TEST(JsonTest, RefusesBrokenTrailingAndOversizedText) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    size_t maxBytes = JsonDocument::kDefaultMaxBytes;
  };
  // The fourth text is valid JSON, but its 7 bytes exceed the limit of 4, so only the size check
  // can refuse it. The s suffix keeps the bytes after a NUL; without it the string would end there
  // and leave a valid document.
  const Case cases[] = {
      {"{\"a\":"},
      {"{} x"},
      {""},
      {"[1,2,3]", 4},
      {std::string(100000, '[')},  // must not overflow the stack
      {"{}\0"s},                   // a NUL byte ends neither stream's text early
      {"[1]\0[2]"s},
      {"{\"a\":\"x\0y\"}"s},
      {"[\"\x1A\"]"},  // raw control characters, also where the string is scanned in blocks
      {"[\"" + std::string(40, 'x') + "\x1F" + std::string(40, 'x') + "\"]"},
      {"[\"" + std::string(40, 'x') + "\x01\"]"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(JsonDocument::Parse(c.text, c.maxBytes).ok()) << c.text;
    EXPECT_FALSE(JsonDocument::ParseOwned(c.text, c.maxBytes).ok()) << c.text;
  }
  // The text "[1]" takes offsets 0 to 2, so the NUL byte is reported at offset 3.
  EXPECT_EQ(JsonDocument::ParseOwned("[1]\0 "s).message(),
            "JSON parse error at offset 3: The document root must not be followed by other values.");
  EXPECT_EQ(JsonDocument::ParseOwned("{\"a\":").message(), JsonDocument::Parse("{\"a\":").message());
}

TEST(JsonTest, NestingPastTheLimitIsRefusedAtEitherParse) {
  // Puts the value 1 inside depth containers: nested(2, '{', '}') gives {"k":{"k":1}}.
  auto nested = [](size_t depth, char open, char close) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open == '{' ? "{\"k\":" : "[";
    text += "1";
    return text + std::string(depth, close);
  };
  const size_t limit = JsonDocument::kMaxDepth;
  for (auto [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
    // The limit itself is still accepted, and limit + 1 is the first depth refused.
    const std::string deepest = nested(limit, open, close);
    ASSERT_TRUE(JsonDocument::Parse(deepest).ok()) << open;
    EXPECT_EQ(JsonDocument::ParseOwned(deepest)->Root().Serialize(), deepest);
    // 60,000 levels fit in a settings file; serialising or flattening them would overflow.
    for (size_t depth : {limit + 1, size_t{60000}}) {
      const std::string text = nested(depth, open, close);
      auto copied = JsonDocument::Parse(text);
      ASSERT_FALSE(copied.ok()) << depth;
      EXPECT_NE(copied.message().find("nested deeper than 256 levels"), std::string::npos) << copied.message();
      EXPECT_EQ(JsonDocument::ParseOwned(text).message(), copied.message());
    }
  }
}

TEST(JsonTest, ParsingInPlaceReadsWhatTheCopyingParseReads) {
  std::string big = "[\"" + std::string(5000, 'x') + "\"";
  for (int i = 0; i < 200; ++i) big += ",{\"k\":\"a\\u00e9\\n\\\"" + std::to_string(i) + "\",\"f\":0.25}";
  big += "]";
  const std::string texts[] = {"\"s\"", R"({"n":null,"e":"\u3093\t","i":-3})", "\xEF\xBB\xBF[true]", big};
  for (const std::string& text : texts) {
    auto copied = JsonDocument::Parse(text);
    auto inPlace = JsonDocument::ParseOwned(text);
    ASSERT_TRUE(copied.ok() && inPlace.ok()) << text;
    EXPECT_EQ(inPlace->Root().Serialize(), copied->Root().Serialize());
    // The strings point into the kept text: moving the document keeps them.
    JsonDocument moved = std::move(*inPlace);
    // The three-byte text matters here: a std::string that short is commonly held inside the
    // object itself, so a move would change its address.
    EXPECT_EQ(moved.Root().Serialize(), copied->Root().Serialize());
  }
}

}  // namespace
}  // namespace doodle::platform
