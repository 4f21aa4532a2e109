#include "platform/Json.h"

#include <gtest/gtest.h>

namespace doodle::platform {
namespace {

TEST(JsonTest, WriterKeepsMemberOrderAndShortestFloats) {
  JsonWriter w;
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
  EXPECT_EQ(*doc->Root().FloatAt("h"), hue);
}

TEST(JsonTest, CheckedReadsNameTheKeyAndTheProblem) {
  auto doc = JsonDocument::Parse(R"({"n":"x","i":3000000000,"f":"1"})");
  ASSERT_TRUE(doc.ok());
  auto root = doc->Root();
  EXPECT_EQ(root.Int32At("i").message(), "field \"i\" should be a 32-bit integer, found an integer");
  EXPECT_EQ(*root.Int64At("i"), 3000000000);
  EXPECT_EQ(root.FloatAt("f").message(), "field \"f\" should be a number, found a string");
  EXPECT_EQ(root.StringAt("missing").message(), "field \"missing\" is missing");
}

TEST(JsonTest, RefusesBrokenTrailingAndOversizedText) {
  EXPECT_FALSE(JsonDocument::Parse("{\"a\":").ok());
  EXPECT_FALSE(JsonDocument::Parse("{} x").ok());
  EXPECT_FALSE(JsonDocument::Parse("").ok());
  EXPECT_FALSE(JsonDocument::Parse("[1,2,3]", 4).ok());
  std::string deep(100000, '[');
  EXPECT_FALSE(JsonDocument::Parse(deep).ok());  // must not overflow the stack
}

}  // namespace
}  // namespace doodle::platform
