/*
 * Supplies the pictures and the character record which the share tests use as input, all of them
 * the same on every run. One picture has few colours and the other has more than a palette can
 * hold, so the two call for different ways of storing pixels.
 */
#pragma once

#include <memory>
#include <string>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "engine/Picture.h"

namespace doodle::share::testing {

// A 50 × 50 drawing with a few colours and a transparent corner.
inline engine::Picture Drawing(uint8_t tint = 0) {
  engine::Picture p(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // Leaves 12 × 11 pixels unset. With five greens above and one blue below, the picture has
      // seven colours.
      if (x < 12 && y > 38) continue;
      p.Set(x, y,
            y > 30 ? engine::Rgba8{20, 30, static_cast<uint8_t>(200 + tint), 255}
                   : engine::Rgba8{230, static_cast<uint8_t>((x / 10) * 40), 40, 255});
    }
  return p;
}

// Every pixel its own colour, translucent ones included: more than a palette holds.
inline engine::Picture Noisy() {
  // Red and green alone tell the pixels apart, as 49 * 5 = 245 does not wrap. Alpha runs from 128
  // to 226.
  engine::Picture p(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      p.Set(x, y,
            {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x ^ y),
             static_cast<uint8_t>(128 + (x + y) % 128)});
  return p;
}

// The statistics are fixed numbers, not generated from the picture.
inline core::CharactorPtr Record(const engine::Picture& picture, std::string name = "ぴくせる",
                                 std::optional<std::string> move = std::string("ビーム")) {
  auto c = std::make_shared<core::Charactor>(
      "7d3f0c9e-2b1a-4c5d-8e6f-0a1b2c3d4e5f", core::ApplicationUtility::ToBase64Png(picture), std::move(name),
      638'000'000'000'000'000, 999, 100, 300, 100, 100, 30, 99, 50, std::move(move));
  c->hissatsuwazaColor = 0.625f;
  return c;
}

}  // namespace doodle::share::testing
