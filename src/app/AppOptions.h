#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::app {

struct ScreenshotRequest {
  double seconds = 0;
  std::filesystem::path file;
};

struct WindowSize {
  int width = 1280;
  int height = 720;
};

struct AppOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> scriptFile;
  std::vector<ScreenshotRequest> screenshots;
  std::optional<double> quitAfter;
  std::optional<WindowSize> windowed;
  bool softwareRenderer = false;
  bool mute = false;
  int benchFrames = 0;
  // Debug: the scene to open instead of the usual first one (empty: the usual one).
  std::string startScene;
};

// "SECONDS:FILE.png", e.g. "2.5:shots/title.png".
Result<ScreenshotRequest> ParseScreenshotAt(std::string_view text);
// "WIDTHxHEIGHT", e.g. "1920x1080".
Result<WindowSize> ParseWindowSize(std::string_view text);

// Either options to run with, or an exit code (help was shown, or the line was wrong and said so).
struct CommandLine {
  AppOptions options;
  std::optional<int> exitCode;
};
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace doodle::app
