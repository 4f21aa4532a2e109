/*
 * Fills the ad unit identifiers from the settings, keeping the built-in default wherever a setting
 * is missing or unusable. FromSettings starts from a default AdUnitIds and Read overwrites one
 * field at a time, so a bad value for one kind leaves the others alone.
 */
#include "shell/AdUnitIds.h"

#include "engine/Log.h"

namespace doodle::shell {
namespace {

constexpr size_t kMaxUnitIdLength = 128;

void Read(const platform::Settings& settings, const char* key, const char* variable, std::string& out) {
  auto value = settings.String(key, variable);
  if (!value) return;
  // A missing setting is passed over silently; one that is present but empty or too long gets a
  // warning.
  if (value->empty() || value->size() > kMaxUnitIdLength) {
    engine::Log::Warning(std::string("settings: ") + key + " is " + std::to_string(value->size()) +
                         " characters long (1 to 128 allowed); keeping \"" + out + "\"");
    return;
  }
  out = *value;
}

}  // namespace

AdUnitIds AdUnitIds::FromSettings(const platform::Settings& settings) {
  AdUnitIds ids;
  Read(settings, "ads.bannerUnitId", "DOODLE_AD_BANNER_UNIT_ID", ids.banner);
  Read(settings, "ads.interstitialUnitId", "DOODLE_AD_INTERSTITIAL_UNIT_ID", ids.interstitial);
  Read(settings, "ads.rewardedUnitId", "DOODLE_AD_REWARDED_UNIT_ID", ids.rewarded);
  Read(settings, "ads.appOpenUnitId", "DOODLE_AD_APP_OPEN_UNIT_ID", ids.appOpen);
  return ids;
}

}  // namespace doodle::shell
