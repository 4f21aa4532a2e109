/*
 * Keeps the process-wide display language and resolves it on first use. Invalid marks it as
 * unresolved, and the settings are consulted only in that state, so a profile must be set before
 * the first SelectLang to have an effect, or the language put back to Invalid afterwards.
 */
#include "core/Translation.h"

#include <utility>

#include "platform/SystemLanguage.h"

namespace doodle::core {
namespace {

LANGUAGE& Cached() {
  static LANGUAGE selectLang = LANGUAGE::Invalid;
  return selectLang;
}

std::shared_ptr<LanguageSettings>& Settings() {
  static std::shared_ptr<LanguageSettings> settings;
  return settings;
}

}  // namespace

LANGUAGE translation::SelectLang() {
  LANGUAGE& cached = Cached();
  if (cached != LANGUAGE::Invalid) return cached;
  const auto& settings = Settings();
  if (settings) {
    cached = settings->Stored();
    // A stored value that is neither language falls through to the system's, which then overwrites
    // it in the profile.
    if (cached == LANGUAGE::JAPANESE || cached == LANGUAGE::ENGLISH) return cached;
  }
  const bool japanese = settings ? settings->SystemIsJapanese() : platform::SystemLanguageIsJapanese();
  cached = japanese ? LANGUAGE::JAPANESE : LANGUAGE::ENGLISH;
  if (settings) settings->Save(cached);
  return cached;
}

void translation::SetSelectLang(LANGUAGE language) { Cached() = language; }

void translation::SetSettings(std::shared_ptr<LanguageSettings> settings) { Settings() = std::move(settings); }

LANGUAGE translation::NextLanguage(LANGUAGE language) {
  return language == LANGUAGE::JAPANESE ? LANGUAGE::ENGLISH : LANGUAGE::JAPANESE;
}

}  // namespace doodle::core
