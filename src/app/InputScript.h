#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::app {

// One timed input of an automated run. Coordinates are logical: 1280 × 720, (0, 0) at the top left.
struct ScriptEvent {
  enum class Kind { Click, Down, Move, Up, Key, Text, Editing, ClickNode, Screenshot };
  double at = 0;  // seconds of game time since start
  Kind kind = Kind::Click;
  float x = 0, y = 0;
  int pointer = 0;    // 0: the mouse, 1 and up: fingers
  std::string value;  // key name, text, node name or screenshot file
};

// A JSON list of events, e.g. [{"at":1,"click":[640,360]}, {"at":2,"key":"Escape"}]. See README.md.
class InputScript {
 public:
  static constexpr size_t kMaxBytes = 1u << 20;
  static constexpr size_t kMaxEvents = 10000;

  static Result<InputScript> Parse(std::string_view json);
  static Result<InputScript> Load(const std::filesystem::path& file);

  // Sorted by time; events at the same time keep their order in the file.
  const std::vector<ScriptEvent>& events() const { return events_; }

  // Key names a script may use.
  static const std::vector<std::string_view>& KeyNames();

 private:
  std::vector<ScriptEvent> events_;
};

}  // namespace doodle::app
