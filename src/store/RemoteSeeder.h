#pragma once

#include <cstdint>

#include "engine/Clock.h"
#include "engine/Picture.h"
#include "engine/Random.h"
#include "engine/Result.h"
#include "store/RealtimeDatabase.h"

namespace doodle::store {

// Fills an online pool with generated characters (half from the sample pictures, half drawn by
// code) and ratings spread over 800–2400, so every online mode has opponents on a fresh machine.
// Blocks until the store has answered; call it off any database thread.
class RemoteSeeder {
 public:
  static constexpr int kDefaultCount = 40;
  static constexpr int32_t kLowestRate = 800;
  static constexpr int32_t kHighestRate = 2400;

  static Result<int> Seed(RealtimeDatabase& database, int count, int32_t seed, const engine::Clock& clock);
  // Seeds only a pool without characters; gives the number added (0 when it had some).
  static Result<int> SeedIfEmpty(RealtimeDatabase& database, int count, int32_t seed, const engine::Clock& clock);

  // A left-right symmetric blob sprite on a transparent 50 × 50 picture.
  static engine::Picture DrawSprite(engine::Random& random);
};

}  // namespace doodle::store
