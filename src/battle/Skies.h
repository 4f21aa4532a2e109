#pragma once

#include <array>
#include <string_view>

#include "engine/Sprite.h"

namespace doodle::battle {

// The battle skies, painted by code in palette steps: sky bands, a sun or a moon, stars at night
// and two rows of far hills. One UI pixel per picture pixel (320 × 180, drawn at 4×).
class Skies {
 public:
  enum class Sky { Day, Sunset, Night };
  static constexpr std::array<Sky, 3> kAll{Sky::Day, Sky::Sunset, Sky::Night};
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  // Painted once per kind and kept.
  static engine::PicturePtr Picture(Sky sky);
  static engine::Picture Paint(Sky sky);
  static std::string_view Name(Sky sky);
};

}  // namespace doodle::battle
