#pragma once

#include <functional>
#include <string>

namespace doodle::platform {

// The first set of LC_ALL, LC_MESSAGES, LANG (the POSIX precedence), e.g. "ja_JP.UTF-8".
std::string SystemLocaleName(const std::function<const char*(const char*)>& getenv = nullptr);
bool SystemLanguageIsJapanese(const std::function<const char*(const char*)>& getenv = nullptr);

}  // namespace doodle::platform
