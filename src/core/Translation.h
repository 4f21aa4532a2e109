#pragma once

#include <memory>
#include <string>

#include "core/Language.h"
#include "core/LanguageSettings.h"

namespace doodle::core {

// A label's two texts, and the process-wide display language that picks between them.
class translation {
 public:
  std::string Japanese;
  std::string English;

  // The label's text in the display language (resolving it on first use).
  const std::string& Text() const { return SelectLang() == LANGUAGE::JAPANESE ? Japanese : English; }

  // The display language; on first use the stored profile language, else the system's (then saved).
  static LANGUAGE SelectLang();
  // Replaces the cached language without saving.
  static void SetSelectLang(LANGUAGE language);
  // The profile that keeps the language; without one the system language is used and nothing saved.
  static void SetSettings(std::shared_ptr<LanguageSettings> settings);
  // The language button's next value: JAPANESE ↔ ENGLISH, Invalid → JAPANESE.
  static LANGUAGE NextLanguage(LANGUAGE language);
};

}  // namespace doodle::core
