/*
 * Reads and saves the display language through the player profile, asking UserInfo on each call
 * and holding no copy here.
 */
#include "store/ProfileLanguageSettings.h"

#include "engine/Log.h"
#include "store/UserInfo.h"

namespace doodle::store {

core::LANGUAGE ProfileLanguageSettings::Stored() {
  auto profile = UserInfo::TryInstance();
  if (!profile) {
    engine::Log::Error("language: " + profile.message());
    return core::LANGUAGE::Invalid;
  }
  return (*profile)->language;
}

void ProfileLanguageSettings::Save(core::LANGUAGE language) {
  auto profile = UserInfo::TryInstance();
  if (!profile) {
    engine::Log::Error("language: " + profile.message());
    return;
  }
  (*profile)->language = language;
  // The profile in memory already has the new language; a failed save is logged and does not undo
  // it.
  if (Status s = UserInfo::Save(); !s) engine::Log::Error("language: cannot save the profile: " + s.message());
}

}  // namespace doodle::store
