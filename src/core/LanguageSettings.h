#pragma once

#include "core/Language.h"
#include "platform/SystemLanguage.h"

namespace doodle::core {

// Where the chosen display language is kept between runs; the player profile provides it.
class LanguageSettings {
 public:
  virtual ~LanguageSettings() = default;
  virtual LANGUAGE Stored() = 0;
  // Writes the language into the profile and saves it.
  virtual void Save(LANGUAGE language) = 0;
  virtual bool SystemIsJapanese() { return platform::SystemLanguageIsJapanese(); }
};

}  // namespace doodle::core
