/*
 * Runs the path from a finished score to the open board as a coroutine: sign in if needed, report
 * the score, then show the board. Each wait polls a shared Outcome until a completion fills it or
 * the deadline passes. Completions may come from any thread; they go through a poster into the
 * manager's queue, and Pump runs them on the main thread. The waits call Pump themselves, so the
 * coroutine moves on without help from a scene.
 */
#include "shell/LeaderBoardManager.h"

#include <atomic>

#include "engine/Log.h"
#include "engine/Sequence.h"

namespace doodle::shell {
namespace {

// Answer of one request: `done` says that it arrived, `ok` what it was. It is shared between the
// waiting coroutine and the completion, because a late completion can come after the coroutine has
// stopped waiting.
struct Outcome {
  bool done = false;
  bool ok = false;
};

void Run(const std::function<void()>& action) {
  if (action) action();
}

// Waits for the outcome, draining the platform's completions, until it arrives or time runs out.
engine::Until AnswerOrTimeout(engine::Engine& engine, std::shared_ptr<Outcome> outcome) {
  // The limit is fixed when the wait is made: one made at 30 s gives up at 40 s. With two sign-in
  // attempts and the report, a call can wait about 30 s in all.
  const double deadline = engine.time().unscaledTime + LeaderBoardManager::kTimeoutSeconds;
  engine::Engine* owner = &engine;
  return engine::Until{[owner, outcome, deadline] {
    // Pumping comes before the test, so an answer already in the queue still counts on the poll
    // that reaches the deadline.
    LeaderBoardManager::Of(*owner).Pump();
    return outcome->done || owner->time().unscaledTime >= deadline;
  }};
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
// `held` keeps the services alive across the waits even if another Install replaces them; the
// engine is only referenced and must outlive the sequence.
engine::Sequence PostAndShow(engine::Engine& engine, std::shared_ptr<GameServices> held, std::string board,
                             int bestScore, std::function<void()> loaded, std::function<void()> error) {
  GameServices& services = *held;
  if (!services.IsSignedIn()) {
    bool gotAnswer = false;
    bool signedIn = false;
    // Only silence leads to another attempt. A refusal sets gotAnswer, so it ends the loop and
    // goes straight to the error action.
    for (int attempt = 1; attempt <= LeaderBoardManager::kSignInAttempts && !gotAnswer; ++attempt) {
      // Each attempt gets its own outcome, so a late answer to the first one cannot be taken for
      // the answer to the second.
      auto outcome = std::make_shared<Outcome>();
      LeaderBoardManager::Of(engine).init(
          [outcome] {
            *outcome = {true, true};
          },
          [outcome] {
            *outcome = {true, false};
          });
      // Named, not a temporary: GCC 12 mishandles awaiter temporaries with non-trivial captures.
      engine::Until answered{AnswerOrTimeout(engine, outcome)};
      co_await answered;
      gotAnswer = outcome->done;
      signedIn = outcome->ok;
      if (!gotAnswer)
        engine::Log::Warning("LeaderBoardManager: sign-in attempt " + std::to_string(attempt) + " timed out");
    }
    if (!signedIn) {
      Run(error);
      co_return;
    }
    // A platform that says "signed in" while it is not would send us round in circles.
    if (!services.IsSignedIn()) {
      engine::Log::Warning("LeaderBoardManager: sign-in reported success but the player is not signed in");
      Run(error);
      co_return;
    }
  }
  auto report = std::make_shared<Outcome>();
  services.ReportScore(bestScore, board, [report, post = LeaderBoardManager::Of(engine).Poster()](bool success) {
    // Any thread: the outcome is written on the main thread only.
    post([report, success] { *report = {true, success}; });
  });
  engine::Until reported{AnswerOrTimeout(engine, report)};
  co_await reported;
  if (!report->done || !report->ok) {
    engine::Log::Warning("LeaderBoardManager: the score " + std::to_string(bestScore) + " was not reported to \"" +
                         board + "\"" + (report->done ? "" : " (no answer)"));
    Run(error);
    co_return;
  }
  // Reached only after a confirmed report. `loaded` runs as soon as ShowBoard returns, without
  // waiting for the board's entries.
  services.ShowBoard(board);
  Run(loaded);
}

}  // namespace

// Sets engine_ on each call, which PostAndShowLeaderBoard relies on when it starts the sequence; a
// manager obtained in another way would still have a null engine.
LeaderBoardManager& LeaderBoardManager::Of(engine::Engine& engine) {
  LeaderBoardManager& manager = *engine.RunState<LeaderBoardManager>();
  manager.engine_ = &engine;
  return manager;
}

void LeaderBoardManager::Install(std::shared_ptr<GameServices> services, std::string leaderboardId) {
  services_ = std::move(services);
  leaderboardId_ = std::move(leaderboardId);
  // The swap is atomic because posters on other threads may be reading the queue pointer at this
  // moment.
  std::atomic_store(&mailbox_->queue, std::make_shared<engine::MainThreadQueue>());
}

std::function<void(std::function<void()>)> LeaderBoardManager::Poster() {
  // A completion racing a re-install lands in the old queue, which nobody drains; after the
  // engine is gone it is dropped.
  std::weak_ptr<Mailbox> box = mailbox_;
  return [box](std::function<void()> work) {
    if (auto alive = box.lock()) std::atomic_load(&alive->queue)->Post(std::move(work));
  };
}

// Without services `failed` runs at once, inside this call. Otherwise both actions wait for Pump,
// even when the service answers before SignIn returns, as LocalGameServices does.
void LeaderBoardManager::init(std::function<void()> success, std::function<void()> failed) {
  if (!services_) {
    Run(failed);
    return;
  }
  services_->Configure();
  services_->SignIn([success, failed, post = Poster()](bool ok, std::string message) {
    post([ok, message, success, failed] {
      if (ok) {
        Run(success);
      } else {
        engine::Log::Warning("LeaderBoardManager: sign-in failed: " + message);
        Run(failed);
      }
    });
  });
}

void LeaderBoardManager::PostAndShowLeaderBoard(int bestScore, std::function<void()> start,
                                                std::function<void()> loaded, std::function<void()> error) {
  // `start` runs before the check for services, so a caller that shows a waiting sign there can
  // rely on `loaded` or `error` to take it away again.
  Run(start);
  if (!services_) {
    engine::Log::Warning("LeaderBoardManager: no game services are installed");
    Run(error);
    return;
  }
  engine_->sequences().Start(
      nullptr, PostAndShow(*engine_, services_, leaderboardId_, bestScore, std::move(loaded), std::move(error)));
}

}  // namespace doodle::shell
