/*
 * Runs sample strings through RenderableText and sizes through SnapFontSize, comparing each result
 * with a fixed expectation.
 */
#include "app/RenderableText.h"

#include <gtest/gtest.h>

namespace doodle::app {
namespace {

TEST(RenderableText, DropsControlCharactersKeepsTextAndLineBreaks) {
  struct Case {
    std::string in, out;
  };
  // The entry with an embedded NUL passes its length, 3, because a plain literal would end at the
  // NUL and leave only "a".
  const Case cases[] = {
      {"Hero", "Hero"},
      {"Ab\bc", "Abc"},  // a name with U+0008
      {std::string("a\0b", 3), "ab"},
      {"\x1b[31mred", "[31mred"},
      {"two\nlines\r", "two\nlines"},
      {"del\x7f!", "del!"},
      {"ドット\u3000ゴシック", "ドット\u3000ゴシック"},
      {"emoji 🎨", "emoji 🎨"},
      {"bad\xff\xfe utf8", "bad utf8"},
      {"cut \xe3\x81", "cut "},          // truncated sequence
      {"over\xc0\xaflong", "overlong"},  // overlong '/'
      {"sur\xed\xa0\x80rogate", "surrogate"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderableText(c.in), c.out) << c.in;
}

// Results stay within 16 to 64: 200 comes down to 64, and -5 comes up to 16.
TEST(RenderableText, FontSizesSnapToSixteens) {
  EXPECT_EQ(SnapFontSize(16), 16);
  EXPECT_EQ(SnapFontSize(30), 32);
  EXPECT_EQ(SnapFontSize(64), 64);
  EXPECT_EQ(SnapFontSize(200), 64);
  EXPECT_EQ(SnapFontSize(1), 16);
  EXPECT_EQ(SnapFontSize(-5), 16);
}

}  // namespace
}  // namespace doodle::app
