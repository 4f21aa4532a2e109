#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Charactor.h"
#include "engine/Result.h"
#include "platform/Json.h"
#include "store/RealtimeDatabase.h"

namespace doodle::server {

// Online duels are settled here, not on the device: the posted seed replays the fight with the
// same rules the game runs, and the server writes both new ratings. A post whose claimed winner
// the replay does not confirm changes nothing.
class DuelReferee {
 public:
  struct Post {
    std::string player;  // the poster's own character, the first fighter
    std::string opponent;
    int32_t seed = 0;
    int winner = 0;  // 0: the player, 1: the opponent, as the device saw it
  };
  struct Replay {
    int winner = 0;
    int32_t newRates[2] = {0, 0};
    int32_t changes[2] = {0, 0};
  };
  struct Outcome {
    int status = 200;
    std::string body;  // the answer's JSON, or the error text
  };

  static Result<Post> ParsePost(const platform::JsonValue& root);
  static std::string PostJson(const Post& post);
  // The fight itself, on copies of the two records as stored.
  static Replay Run(const core::Charactor& player, const core::Charactor& opponent, int32_t seed, int32_t playerRate,
                    int32_t opponentRate);
  static void Settle(store::RealtimeDatabase& database, Post post, int64_t nowTicks, std::function<void(Outcome)> done);
};

}  // namespace doodle::server
