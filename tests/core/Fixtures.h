/*
 * Builds pictures and character records for the core tests. The helpers are inline so that several
 * test sources can include them. Records from WithStats hold plain numbers, while FromPicture goes
 * through the full constructor with an encoded PNG.
 */
#pragma once

#include <memory>
#include <string>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "engine/Picture.h"

namespace doodle::core::testing {

inline engine::Picture Filled(int w, int h, engine::Rgba8 colour) { return engine::Picture(w, h, colour); }

// A 50 × 50 drawing: a red body, a blue band and a transparent corner.
inline engine::Picture Doodle() {
  engine::Picture p(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      // Skipped pixels keep the colour of a new picture, which is transparent.
      if (x < 10 && y < 10) continue;
      // x ends at 49, so the highest shade is 196 and fits in a byte.
      const uint8_t shade = static_cast<uint8_t>(x * 4);
      p.Set(x, y, y > 35 ? engine::Rgba8{20, 30, 220, 255} : engine::Rgba8{230, shade, 40, 255});
    }
  return p;
}

// A record with the given statistics and a picture, not initialised.
inline Charactor WithStats(int32_t maxHitPoint, int32_t attack, int32_t defence, int32_t speed, int32_t hissatsuRate,
                           int32_t hitRate, int32_t dodgeRate) {
  // Hit points and speed start full; id and base64image keep their defaults.
  Charactor c;
  c.maxHitPoint = c.hitPoint = maxHitPoint;
  c.attackPoint = attack;
  c.diffencePoint = defence;
  c.maxSpeedPoint = c.speedPoint = speed;
  c.hissatsuHatsudoRate = hissatsuRate;
  c.hitRate = hitRate;
  c.dodgeRate = dodgeRate;
  return c;
}

inline CharactorPtr FromPicture(const engine::Picture& picture) {
  return std::make_shared<Charactor>("id", ApplicationUtility::ToBase64Png(picture), "name", 0, 500, 50, 200, 50, 50,
                                     10, 70, 20, std::string("beam"));
}

}  // namespace doodle::core::testing
