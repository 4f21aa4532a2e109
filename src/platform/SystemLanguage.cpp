/*
 * Takes the locale name from the environment and checks whether it begins with "ja"; a variable
 * that is unset or empty falls through to the next one.
 */
#include "platform/SystemLanguage.h"

#include <cstdlib>

namespace doodle::platform {

std::string SystemLocaleName(const std::function<const char*(const char*)>& getenv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv ? getenv(name) : std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

bool SystemLanguageIsJapanese(const std::function<const char*(const char*)>& getenv) {
  const std::string locale = SystemLocaleName(getenv);
  return locale.rfind("ja", 0) == 0;
}

}  // namespace doodle::platform
