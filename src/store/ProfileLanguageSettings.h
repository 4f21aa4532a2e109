#pragma once

#include "core/LanguageSettings.h"

namespace doodle::store {

// The display language kept in the player profile.
class ProfileLanguageSettings : public core::LanguageSettings {
 public:
  // Invalid when the profile cannot be loaded, so the system language is used for this run.
  core::LANGUAGE Stored() override;
  void Save(core::LANGUAGE language) override;
};

}  // namespace doodle::store
