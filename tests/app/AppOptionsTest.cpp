/*
 * Checks how command-line text becomes options: the screenshot and window-size parsers on their
 * own, then whole command lines. Bad text must give a failed result or a non-zero exit code.
 */
#include "app/AppOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace doodle::app {
namespace {

using testing::HasSubstr;

TEST(ScreenshotAt, ParsesSecondsAndFile) {
  auto request = ParseScreenshotAt("2.5:shots/title.png");
  ASSERT_TRUE(request) << request.message();
  EXPECT_DOUBLE_EQ(request->seconds, 2.5);
  EXPECT_EQ(request->file, "shots/title.png");
  // Only the first colon separates: the file name may hold more.
  auto colon = ParseScreenshotAt("0:a:b.png");
  ASSERT_TRUE(colon);
  EXPECT_EQ(colon->file, "a:b.png");
}

TEST(ScreenshotAt, RejectsBadTextWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each text breaks one rule. "nan" matters because it passes a plain "less than zero" test, and
  // "1.5s" because a parser that stops at the first bad character would read 1.5.
  for (const Case& c :
       {Case{"title.png", "SECONDS:FILE.png"}, Case{"abc:x.png", "not a number"}, Case{"-1:x.png", "not a number"},
        Case{"nan:x.png", "not a number"}, Case{"1.5s:x.png", "not a number"}, Case{"2:", "ending in .png"},
        Case{"2:shot.jpg", "ending in .png"}, Case{":x.png", "not a number"}}) {
    auto request = ParseScreenshotAt(c.text);
    ASSERT_FALSE(request) << c.text;
    EXPECT_THAT(request.message(), HasSubstr(c.reason)) << c.text;
  }
}

TEST(WindowSizeOption, ParsesAndBounds) {
  auto size = ParseWindowSize("1920x1080");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1920);
  EXPECT_EQ(size->height, 1080);
  // Covers a missing part, zero, a negative, a stray space and a width beyond the upper bound.
  for (const char* bad : {"1920", "x720", "1920x", "0x0", "99999x720", "12 80x720", "-5x10"})
    EXPECT_FALSE(ParseWindowSize(bad)) << bad;
}

TEST(CommandLineParse, ReadsEveryOption) {
  // The screenshot option is given twice, and both requests must be kept in order.
  const char* argv[] = {"doodle-brawl", "--data-dir",   "/tmp/d", "--screenshot-at", "1:a.png", "--screenshot-at",
                        "2.5:b.png",    "--quit-after", "3",      "--windowed",      "640x360", "--mute"};
  CommandLine line = ParseCommandLine(static_cast<int>(std::size(argv)), argv);
  // No exit code means the program should go on and start.
  ASSERT_FALSE(line.exitCode);
  EXPECT_EQ(line.options.dataDir, std::filesystem::path("/tmp/d"));
  ASSERT_EQ(line.options.screenshots.size(), 2u);
  EXPECT_EQ(line.options.screenshots[1].file, "b.png");
  EXPECT_DOUBLE_EQ(*line.options.quitAfter, 3);
  EXPECT_EQ(line.options.windowed->width, 640);
  EXPECT_TRUE(line.options.mute);
  EXPECT_FALSE(line.options.scriptFile);
}

TEST(CommandLineParse, BadValuesExitNonZero) {
  const char* badShot[] = {"doodle-brawl", "--screenshot-at", "soon:a.png"};
  EXPECT_EQ(ParseCommandLine(3, badShot).exitCode, 2);
  const char* missingScript[] = {"doodle-brawl", "--script", "/nonexistent/script.json"};
  // An absent exit code counts as 0 here, so the test also fails if the missing script goes
  // unnoticed.
  EXPECT_NE(ParseCommandLine(3, missingScript).exitCode.value_or(0), 0);
  const char* help[] = {"doodle-brawl", "--help"};
  // Help sets an exit code of 0, which differs from having none.
  EXPECT_EQ(ParseCommandLine(2, help).exitCode, 0);
}

}  // namespace
}  // namespace doodle::app
