#pragma once

#include <string>

#include "platform/Settings.h"

namespace doodle::shell {

// One advertising unit per kind, from the settings ("ads.bannerUnitId", ... or DOODLE_AD_*_UNIT_ID).
struct AdUnitIds {
  std::string banner = "house-banner";
  std::string interstitial = "house-interstitial";
  std::string rewarded = "house-rewarded";
  std::string appOpen = "house-app-open";

  static AdUnitIds FromSettings(const platform::Settings& settings);
};

}  // namespace doodle::shell
