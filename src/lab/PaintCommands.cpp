/*
 * Replays a script of drawing tool events on a canvas without a window and writes the picture as a
 * PNG. With --generate the same picture also goes through the character generator and the result
 * is printed as JSON. The picture goes to a file, the JSON to stdout and notes to stderr, so the
 * output can be piped.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/CharactorGenerator.h"
#include "core/Translation.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "paint/PaintReplay.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "platform/SystemLanguage.h"
#include "platform/Ticks.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using core::Charactor;
using core::LANGUAGE;

// Encodes the whole image in memory first, so the file is not touched if encoding throws.
void WritePng(const std::string& path, const engine::Picture& picture) {
  const std::vector<uint8_t> png = platform::EncodePng(picture);
  WriteOutputFile(path, png.data(), png.size());
}

struct ReplayOptions {
  std::string script;
  std::string out;
  bool generate = false;
  std::string lang;
};

void Replay(const ReplayOptions& options) {
  const std::string text = ReadInputFile(options.script, paint::PaintReplay::kMaxScriptBytes);
  std::vector<std::string> notes;
  // Notes are collected beside the result: they are printed as warnings and do not stop the
  // replay, while a failed result ends the command.
  auto picture = paint::PaintReplay::Replay(text, &notes);
  if (!picture) Fail(options.script + ": " + picture.message());
  for (const std::string& note : notes)
    std::fprintf(stderr, "doodle-lab: %s: %s\n", options.script.c_str(), note.c_str());
  // Written before the character is generated, so a bad --lang or a failed generation still leaves
  // the PNG behind. The language is only looked at with --generate.
  WritePng(options.out, *picture);
  if (options.generate) {
    PrintJson(GeneratedCharacterJson(*picture, ParseLanguage(options.lang)));
  }
}

}  // namespace

void RegisterPaintCommands(CLI::App& app) {
  auto* paint = app.add_subcommand("paint", "The drawing canvas, headless");
  paint->require_subcommand(1);
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<ReplayOptions>();
  auto* replay = paint->add_subcommand("replay", "Run a script of tool events on a fresh canvas and write the picture");
  replay
      ->add_option("SCRIPT", options->script,
                   "JSON array: {\"tool\":\"pencil|eraser|bucket|cut\",\"color\":[r,g,b,a] (0..255),"
                   "\"points\":[[x,y],...]} in canvas pixels, or \"undo\" / \"redo\"")
      ->required();
  replay->add_option("--out", options->out, "PNG file to write")->required();
  replay->add_flag("--generate", options->generate, "also print the character the picture generates");
  replay->add_option("--lang", options->lang, "ja or en for --generate (default: the system language)");
  replay->callback([options] { Replay(*options); });
}

}  // namespace doodle::lab
