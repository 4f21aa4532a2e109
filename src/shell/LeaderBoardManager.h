#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/MainThreadQueue.h"
#include "shell/GameServices.h"

namespace doodle::shell {

// Signs the player in when needed, reports a score and opens the board. A sign-in or a report
// that never answers times out; a timed-out sign-in is tried once more before the error action.
// One per engine (a new engine starts with none installed).
class LeaderBoardManager {
 public:
  static constexpr float kTimeoutSeconds = 10;
  static constexpr int kSignInAttempts = 2;

  static LeaderBoardManager& Of(engine::Engine& engine);

  // Installing (again) forgets every completion still waiting for the main thread.
  void Install(std::shared_ptr<GameServices> services, std::string leaderboardId);
  void Uninstall() { Install(nullptr, ""); }
  GameServices* Services() const { return services_.get(); }
  const std::string& LeaderboardId() const { return leaderboardId_; }

  // Exactly one of whenLoaded and whenError runs per call, on the main thread.
  void PostAndShowLeaderBoard(int bestScore, std::function<void()> whenLoadStartAction,
                              std::function<void()> whenLoadedAction, std::function<void()> whenErrorAction);
  // Configures the client and signs in; the actions run on the main thread once Pump runs.
  void init(std::function<void()> callbackWhenSuccess, std::function<void()> callbackWhenFailed);

  // Completions of the platform wait here for the main thread.
  size_t Pump() { return Queue()->Drain(); }
  // Hands work from any thread to the main thread.
  void Post(std::function<void()> work) { Queue()->Post(std::move(work)); }
  // The same, as a function that services may keep and call from their own threads.
  std::function<void(std::function<void()>)> Poster();

  // Made by Of; public only for the engine's run state.
  LeaderBoardManager() = default;

 private:
  // What posters hold: it outlives re-installs, which swap the queue inside.
  struct Mailbox {
    std::shared_ptr<engine::MainThreadQueue> queue = std::make_shared<engine::MainThreadQueue>();
  };
  std::shared_ptr<engine::MainThreadQueue> Queue() const { return std::atomic_load(&mailbox_->queue); }

  engine::Engine* engine_ = nullptr;
  std::shared_ptr<GameServices> services_;
  std::string leaderboardId_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
};

}  // namespace doodle::shell
