/*
 * Checks that settings text is flattened into dotted keys, and that text nested too deeply gives
 * the defaults and a single log line. The fixture collects log lines, so a test can also show that
 * good input logs nothing.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"

namespace doodle::platform {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink keeps a pointer to this fixture, so TearDown must take it away before the fixture
    // is destroyed.
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override { engine::Log::SetSink(nullptr); }
  std::vector<std::string> lines;
};

TEST_F(SettingsTest, NestedObjectsReadAsDottedKeys) {
  Settings settings = Settings::Parse(R"({"online":{"redis":{"host":"10.0.0.2","port":6380}}})", "test");
  EXPECT_EQ(settings.String("online.redis.host"), "10.0.0.2");
  EXPECT_EQ(settings.Int("online.redis.port"), 6380);
  EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsTest, NestingTooDeepGivesTheDefaultsWithALogLine) {
  // 60,000 levels fit under the size cap; flattening them used to overflow the stack.
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "{\"a\":";
  text += "1" + std::string(60000, '}');
  // Each level takes 6 bytes, 360,001 in all. It has to fit under the cap, or the size and not the
  // depth would cause the refusal.
  ASSERT_LT(text.size(), Settings::kMaxFileBytes);
  Settings settings = Settings::Parse(text, "settings.json");
  EXPECT_EQ(settings.String("a"), std::nullopt);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("settings.json is damaged"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("nested deeper than 256 levels"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("using the defaults"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace doodle::platform
