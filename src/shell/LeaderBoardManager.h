#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "shell/GameServices.h"

namespace doodle::shell {

// Signs the player in when needed, reports a score and opens the board. A sign-in or a report
// that never answers times out; a timed-out sign-in is tried once more before the error action.
class LeaderBoardManager {
 public:
  static constexpr float kTimeoutSeconds = 10;
  static constexpr int kSignInAttempts = 2;

  static void Install(std::shared_ptr<GameServices> services, std::string leaderboardId, engine::Engine* engine);
  static void Uninstall();
  static GameServices* Services() { return services_.get(); }
  static const std::string& LeaderboardId() { return leaderboardId_; }

  // Exactly one of whenLoaded and whenError runs per call, on the main thread.
  static void PostAndShowLeaderBoard(int bestScore, std::function<void()> whenLoadStartAction,
                                     std::function<void()> whenLoadedAction, std::function<void()> whenErrorAction);
  // Configures the client and signs in; the actions run on the main thread once Pump runs.
  static void init(std::function<void()> callbackWhenSuccess, std::function<void()> callbackWhenFailed);

  // Completions of the platform wait here for the main thread.
  static size_t Pump() { return queue_->Drain(); }
  // Hands work from any thread to the main thread.
  static void Post(std::function<void()> work);

 private:
  static inline std::shared_ptr<GameServices> services_;
  static inline std::string leaderboardId_;
  static inline engine::Engine* engine_ = nullptr;
  static inline std::shared_ptr<engine::MainThreadQueue> queue_ = std::make_shared<engine::MainThreadQueue>();
};

}  // namespace doodle::shell
