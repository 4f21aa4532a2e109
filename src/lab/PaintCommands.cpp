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

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

std::string ReadScript(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) Fail("cannot read " + path + ": " + ec.message());
  if (size > paint::PaintReplay::kMaxScriptBytes) Fail(path + " is " + std::to_string(size) + " bytes, too large");
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) Fail("cannot read " + path);
  return text;
}

void WritePng(const std::string& path, const engine::Picture& picture) {
  const std::vector<uint8_t> png = platform::EncodePng(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) Fail("cannot write " + path);
}

LANGUAGE ParseLanguage(const std::string& text) {
  if (text.empty()) return platform::SystemLanguageIsJapanese() ? LANGUAGE::JAPANESE : LANGUAGE::ENGLISH;
  if (text == "ja") return LANGUAGE::JAPANESE;
  if (text == "en") return LANGUAGE::ENGLISH;
  Fail("--lang is \"" + text + "\", expected ja or en");
}

// The same object `character generate` prints.
std::string GeneratedJson(const engine::Picture& picture, LANGUAGE language) {
  core::translation::SetSelectLang(language);
  auto seed = core::CharactorGenerator::Seed(picture);
  if (!seed) Fail(seed.message());
  auto chara = core::CharactorGenerator::Generate(picture, language, platform::SystemClock());
  if (!chara) Fail(chara.message());
  Charactor& c = **chara;
  const Charactor::TotalPoint total = c.GetTotalPointDetail();
  int rank = 0;
  const std::string comment = c.GetCommentAndRank(rank, language);
  platform::JsonWriter w;
  w.StartObject();
  w.Key("record").Raw(c.ToJson());
  w.Key("seed").Int(*seed);
  w.Key("element").String(core::ToString(c.MyZokusei()));
  w.Key("rank").Int(rank);
  w.Key("comment").String(comment);
  w.Key("cost").Int(c.GetCost());
  w.Key("waitSecond").Float(c.GetWaitSecond());
  w.Key("maxStatusType").String(core::ToString(total.maxStatusType));
  w.Key("total").Float(total.sum);
  w.EndObject();
  return w.Take();
}

struct ReplayOptions {
  std::string script;
  std::string out;
  bool generate = false;
  std::string lang;
};

void Replay(const ReplayOptions& options) {
  const std::string text = ReadScript(options.script);
  std::vector<std::string> notes;
  auto picture = paint::PaintReplay::Replay(text, &notes);
  if (!picture) Fail(options.script + ": " + picture.message());
  for (const std::string& note : notes)
    std::fprintf(stderr, "doodle-lab: %s: %s\n", options.script.c_str(), note.c_str());
  WritePng(options.out, *picture);
  if (options.generate) {
    std::string json = GeneratedJson(*picture, ParseLanguage(options.lang));
    json.push_back('\n');
    std::fwrite(json.data(), 1, json.size(), stdout);
  }
}

}  // namespace

void RegisterPaintCommands(CLI::App& app) {
  auto* paint = app.add_subcommand("paint", "The drawing canvas, headless");
  paint->require_subcommand(1);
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
