/*
 * Turns the command line into an AppOptions, or into an exit code when the game should not start.
 * ParseCommandLine declares the options to CLI11, lets it parse, and then moves the values it
 * collected in local variables into the result, sending sizes and screenshots through their own
 * parsers. Those parsers return an error that names the option, which is printed to stderr.
 * Callers must look at exitCode first, because the options may be only partly filled when it is
 * set.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

namespace doodle::app {
namespace {

constexpr const char* kScriptHelp = R"(
Scripts (--script) are JSON lists of timed events; coordinates are in the 1280 x 720 canvas, (0,0) top left:
  {"at":1.0,"click":[640,360]}     press and release (released one frame later)
  {"at":2,"down":[x,y]} {"at":2.1,"move":[x,y]} {"at":2.2,"up":[x,y]}   drags; "pointer":1..9 makes a finger
  {"at":3,"key":"Escape"}          Escape Enter Backspace Delete Tab Shift+Tab Left Right Up Down Home End Space F11
  {"at":4,"text":"abc"}            typed text;  {"at":4,"editing":"..."} an IME composition
  {"at":5,"clickNode":"Name"}      clicks the centre of the active node with that name
  {"at":6,"screenshot":"f.png"}    like --screenshot-at
Time follows fixed 1/60 s frames when a script is given, so runs repeat exactly.)";

// The whole text must be used up, so "2.5s" is refused. from_chars also reads "inf" and "nan",
// which is why the value is tested with isfinite.
Result<double> ParseSeconds(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
    return Error{"\"" + std::string(text) + "\" is not a number of seconds ≥ 0"};
  return value;
}

}  // namespace

Result<ScreenshotRequest> ParseScreenshotAt(std::string_view text) {
  // The first colon splits the text, so the file name may contain more of them.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return Error{"--screenshot-at \"" + std::string(text) + "\" needs SECONDS:FILE.png"};
  auto seconds = ParseSeconds(text.substr(0, colon));
  if (!seconds) return Error{"--screenshot-at: " + seconds.message()};
  const std::string file(text.substr(colon + 1));
  // The length test comes first: it keeps size() - 4 from wrapping around on a short name, and it
  // refuses a bare ".png". Mixed case such as ".Png" is refused too.
  if (file.size() < 5 ||
      (file.compare(file.size() - 4, 4, ".png") != 0 && file.compare(file.size() - 4, 4, ".PNG") != 0))
    return Error{"--screenshot-at: \"" + file + "\" needs a file name ending in .png"};
  return ScreenshotRequest{*seconds, file};
}

Result<WindowSize> ParseWindowSize(std::string_view text) {
  const size_t x = text.find('x');
  WindowSize size;
  // Each half must be a plain number to its last character: "1280x720" gives 1280 and 720, while
  // "1280x720x" fails on its second half.
  auto parse = [&](std::string_view part, int& out) {
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), out);
    return error == std::errc{} && end == part.data() + part.size() && out >= 160 && out <= 16384;
  };
  if (x == std::string_view::npos || !parse(text.substr(0, x), size.width) || !parse(text.substr(x + 1), size.height))
    return Error{"--windowed \"" + std::string(text) + "\" needs WIDTHxHEIGHT, each 160 to 16384, e.g. 1280x720"};
  return size;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CLI::App cli{"Doodle Brawl: draw a character and let it fight.", "doodle-brawl"};
  cli.footer(kScriptHelp);
  CommandLine result;
  AppOptions& options = result.options;
  std::string dataDir, script, windowed;
  std::vector<std::string> screenshots;
  // Stays negative when the option is not given; the check below refuses negative values from the
  // player.
  double quitAfter = -1;
  cli.add_option("--data-dir", dataDir, "Folder of the player's data (default: the XDG data folder)");
  cli.add_option("--script", script, "JSON file of timed input events (see below)")->check(CLI::ExistingFile);
  // Each use takes exactly one value, so the list does not swallow the arguments after it.
  cli.add_option("--screenshot-at", screenshots, "SECONDS:FILE.png, writes the frame shown at that time (repeatable)")
      ->allow_extra_args(false);
  cli.add_option("--quit-after", quitAfter, "Exit with status 0 after this many seconds of game time")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--windowed", windowed, "Window size WIDTHxHEIGHT (default 1280x720)");
  cli.add_flag("--software-renderer", options.softwareRenderer, "Draw with SDL's software renderer");
  cli.add_flag("--mute", options.mute, "No sound");
  cli.add_option("--bench-frames", options.benchFrames, "Draw this many frames, print median and p99 frame time, exit")
      ->check(CLI::Range(1, 1000000));
  cli.add_option("--start-scene", options.startScene, "Debug: open this scene first, e.g. Battle (a sample duel)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help or the error and returns the matching code, which is 0 for --help.
    result.exitCode = cli.exit(e);
    return result;
  }
  // An empty string stands for an option that was not given, so --data-dir "" also leaves the
  // default.
  if (!dataDir.empty()) options.dataDir = dataDir;
  if (!script.empty()) options.scriptFile = script;
  if (quitAfter >= 0) options.quitAfter = quitAfter;
  for (const auto& text : screenshots) {
    auto request = ParseScreenshotAt(text);
    if (!request) {
      std::fprintf(stderr, "doodle-brawl: %s\n", request.message().c_str());
      // The first bad value ends the parsing, with the same code as a bad window size.
      result.exitCode = 2;
      return result;
    }
    options.screenshots.push_back(*request);
  }
  if (!windowed.empty()) {
    auto size = ParseWindowSize(windowed);
    if (!size) {
      std::fprintf(stderr, "doodle-brawl: %s\n", size.message().c_str());
      result.exitCode = 2;
      return result;
    }
    options.windowed = *size;
  }
  return result;
}

}  // namespace doodle::app
