#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "engine/Engine.h"

namespace doodle::app {

// Feeds a script's events into the engine when their time comes. A click presses in one frame and
// releases in the next, so the press is seen (and drawn) before the release.
class ScriptPlayer {
 public:
  using ScreenshotRequested = std::function<void(const std::string& file)>;

  ScriptPlayer(InputScript script, ScreenshotRequested screenshot)
      : script_(std::move(script)), screenshot_(std::move(screenshot)) {}

  // Pushes everything due by `now` (seconds). Events that cannot be played (a node that does not
  // exist) are reported in errors() and skipped.
  void Advance(double now, engine::Engine& engine);
  bool Finished() const { return next_ >= script_.events().size() && pendingUps_.empty() && !shiftHeld_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct PendingUp {
    int pointer;
    float x, y;
  };
  void Play(const ScriptEvent& event, size_t index, engine::Engine& engine);

  InputScript script_;
  ScreenshotRequested screenshot_;
  size_t next_ = 0;
  std::vector<PendingUp> pendingUps_;
  bool shiftHeld_ = false;
  std::vector<std::string> errors_;
};

}  // namespace doodle::app
