#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "shell/GameServices.h"
#include "store/RealtimeDatabase.h"

namespace doodle::shell {

// Game services kept in the online store: each board is "leaderboards/{board}" with one child
// per player ({"score": best, "name": ...}); ranks are counted by score. Signing in needs only
// the player's id; it fails when there is no online store to reach.
class DatabaseGameServices : public GameServices {
 public:
  DatabaseGameServices(std::shared_ptr<store::RealtimeDatabase> database, std::string playerId, std::string playerName,
                       engine::Engine* engine);

  void Configure() override;
  bool IsSignedIn() const override { return signedIn_.load(); }
  void SignIn(std::function<void(bool, std::string)> done) override;
  void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) override;
  void ShowBoard(const std::string& boardId) override;
  void LoadBoard(const std::string& boardId, size_t topCount,
                 std::function<void(Result<LeaderboardPage>)> done) override;

  const std::string& playerId() const { return playerId_; }

 private:
  std::shared_ptr<store::RealtimeDatabase> database_;
  std::string playerId_;
  std::string playerName_;
  engine::Engine* engine_;
  std::atomic<bool> signedIn_{false};
};

}  // namespace doodle::shell
