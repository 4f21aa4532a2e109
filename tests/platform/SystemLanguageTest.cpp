/*
 * Checks how the interface language is picked from the environment: LC_ALL goes before
 * LC_MESSAGES, which goes before LANG.
 */
#include "platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace doodle::platform {
namespace {

TEST(SystemLanguageTest, FollowsPosixPrecedence) {
  struct Case {
    std::map<std::string, std::string> env;
    bool japanese;
  };
  const Case cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, true},
      {{{"LANG", "en_US.UTF-8"}}, false},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, false},
      {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ja_JP"}}, true},
      {{{"LC_ALL", ""}, {"LANG", "ja"}}, true},
      {{}, false},
  };
  for (const Case& c : cases) {
    // Like the real getenv this gives null for an unset name, but "" for an empty one. An empty
    // LC_ALL must be passed over so that LANG decides.
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(SystemLanguageIsJapanese(getenv), c.japanese) << SystemLocaleName(getenv);
  }
}

}  // namespace
}  // namespace doodle::platform
