#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"

namespace doodle::shell {

struct LeaderboardEntry {
  std::string playerId;
  std::string name;
  int64_t score = 0;
  int32_t rank = 0;  // 1 for the best
};

struct LeaderboardPage {
  std::vector<LeaderboardEntry> top;  // best first
  std::optional<LeaderboardEntry> own;
};

// The game-services platform: sign-in, score reports and the leaderboard screen. Completions
// may arrive on any thread.
class GameServices {
 public:
  virtual ~GameServices() = default;
  // Sets up the client (identity token requested, debug logging on) as the active platform.
  virtual void Configure() = 0;
  virtual bool IsSignedIn() const = 0;
  virtual void SignIn(std::function<void(bool success, std::string message)> done) = 0;
  // Keeps the player's best score on the board.
  virtual void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool success)> done) = 0;
  // Opens the platform's board screen.
  virtual void ShowBoard(const std::string& boardId) = 0;
  virtual void LoadBoard(const std::string& boardId, size_t topCount,
                         std::function<void(Result<LeaderboardPage>)> done) = 0;
};

}  // namespace doodle::shell
