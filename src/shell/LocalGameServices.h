#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/PreferenceStore.h"
#include "shell/GameServices.h"

namespace doodle::shell {

// Game services on this device: each board is one JSON document in the preference store
// ("leaderboard-{board}": [{"id", "name", "score"}, ...], best score per player, at most
// kMaxEntries). Signing in needs only the player's id.
class LocalGameServices : public GameServices {
 public:
  static constexpr size_t kMaxEntries = 100;
  static constexpr int64_t kMaxScore = 1'000'000'000;

  LocalGameServices(std::shared_ptr<platform::PreferenceStore> store, std::string playerId, std::string playerName,
                    engine::Engine* engine);

  void Configure() override;
  bool IsSignedIn() const override { return signedIn_; }
  void SignIn(std::function<void(bool, std::string)> done) override;
  void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) override;
  void ShowBoard(const std::string& boardId) override;
  void LoadBoard(const std::string& boardId, size_t topCount,
                 std::function<void(Result<LeaderboardPage>)> done) override;

 private:
  Result<std::vector<LeaderboardEntry>> Read(const std::string& boardId) const;

  std::shared_ptr<platform::PreferenceStore> store_;
  std::string playerId_;
  std::string playerName_;
  engine::Engine* engine_;
  bool signedIn_ = false;
};

}  // namespace doodle::shell
