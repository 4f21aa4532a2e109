#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace doodle::engine {

enum class LogLevel { Message, Warning, Error };

// The developer log. Thread-safe: worker threads may log too.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Message(std::string_view text) { Write(LogLevel::Message, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Replaces where lines go (stderr by default); an empty sink restores stderr.
  static void SetSink(Sink sink);
  static void SetEnabled(bool enabled);
  static bool Enabled();
};

}  // namespace doodle::engine
