#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "store/RealtimeDatabase.h"

namespace doodle::store {

// One player's entry on a board: "leaderboards"/{board}/{playerId}.
struct LeaderboardRecord {
  std::string playerId;
  std::string name;
  int32_t score = 0;
  int64_t lastupdatedTicks = 0;  // when this best score was reached
};

struct LeaderboardStanding {
  LeaderboardRecord record;
  int32_t rank = 0;  // 1 for the best; equal scores share a rank
};

struct LeaderboardStandings {
  std::vector<LeaderboardStanding> top;  // best first
  std::optional<LeaderboardStanding> own;
};

// The leaderboards in the online tree. A board is ordered by score, best first; equal scores are
// ordered by player id, the higher id first (the order both backends keep natively), and share
// one rank: 1 + the number of players with a strictly better score, counted in the backend's
// index, so finding a player's place never walks the board.
class RemoteLeaderboard {
 public:
  static constexpr int32_t kMaxScore = 1'000'000'000;
  static constexpr size_t kMaxNameBytes = 64;
  static constexpr size_t kMaxTopCount = 100;

  using ReportCallback = std::function<void(Result<int32_t> best)>;
  using StandingsCallback = std::function<void(Result<LeaderboardStandings>)>;

  static Result<DatabasePath> PathOf(std::string_view boardId, std::string_view playerId);
  static std::string RecordJson(const LeaderboardRecord& record);
  static Result<LeaderboardRecord> ParseRecord(std::string_view playerId, std::string_view json);

  // Keeps the player's best: one atomic read-modify-write that writes only a better score. Calls
  // back the best score now on the board. Bad ids, names or scores fail in the callback, off the
  // caller's stack like every other answer.
  static void Report(std::shared_ptr<RealtimeDatabase> database, const std::string& boardId, LeaderboardRecord record,
                     ReportCallback done);
  // The best topCount entries (at most kMaxTopCount) and, when playerId has an entry, its place.
  static void Load(std::shared_ptr<RealtimeDatabase> database, const std::string& boardId, const std::string& playerId,
                   size_t topCount, StandingsCallback done);
};

}  // namespace doodle::store
