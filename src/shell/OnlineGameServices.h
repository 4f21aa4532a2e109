#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "shell/GameServices.h"
#include "store/RemoteRepository.h"

namespace doodle::shell {

// Game services over the online store: the boards live in its "leaderboards" collection, shared by
// every player of the store. Signing in needs only this device's player id (a GUID). Every
// completion is handed to the main thread through `toMainThread`.
class OnlineGameServices : public GameServices {
 public:
  using Post = std::function<void(std::function<void()>)>;

  OnlineGameServices(std::shared_ptr<store::RemoteRepository> repository, std::string playerId, std::string playerName,
                     engine::Engine* engine, Post toMainThread);

  void Configure() override;
  bool IsSignedIn() const override { return signedIn_; }
  void SignIn(std::function<void(bool, std::string)> done) override;
  void ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) override;
  void ShowBoard(const std::string& boardId) override;
  void LoadBoard(const std::string& boardId, size_t topCount,
                 std::function<void(Result<LeaderboardPage>)> done) override;

 private:
  std::shared_ptr<store::RealtimeDatabase> Database() const;

  std::shared_ptr<store::RemoteRepository> repository_;
  std::string playerId_;
  std::string playerName_;
  engine::Engine* engine_;
  Post post_;
  bool signedIn_ = false;
};

}  // namespace doodle::shell
