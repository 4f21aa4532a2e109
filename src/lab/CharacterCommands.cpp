/*
 * Offers character tools on the command line: generating a character from a picture, inspecting a
 * stored record, computing a rating change and writing out the samples. Input is read whole under
 * a size limit and checked before the core code works on it; a problem ends in Fail with a
 * message. The commands share one options object, filled by the parser before the chosen callback
 * runs, and report their result through PrintJson.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/CharactorGenerator.h"
#include "core/Const.h"
#include "core/SamplePictures.h"
#include "core/Translation.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "platform/SystemLanguage.h"
#include "platform/Ticks.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using core::Charactor;
using core::LANGUAGE;

// Input files are small: a 50 × 50 PNG or one character record.
constexpr std::uintmax_t kMaxInputBytes = 16u << 20;

// Copies the text into bytes because the PNG decoder is given a byte vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  const std::string bytes = ReadInputFile(path, kMaxInputBytes);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Generate(const std::string& path, LANGUAGE language) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  auto picture = platform::DecodePng(bytes);
  if (!picture) Fail(path + " is not a readable PNG: " + picture.message());
  // Checked here so that a picture of another size is reported with its measurements before
  // generation begins.
  if (picture->width() != 50 || picture->height() != 50)
    Fail("picture is " + std::to_string(picture->width()) + " × " + std::to_string(picture->height()) +
         ", a character needs 50 × 50");
  PrintJson(GeneratedCharacterJson(*picture, language));
}

void Inspect(const std::string& path, LANGUAGE language) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  // The view only borrows the buffer, so bytes has to outlive this call.
  auto chara = Charactor::FromJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!chara) Fail(path + ": " + chara.message());
  // Init refills the current values; the record printed is the one read.
  const std::string record = (*chara)->ToJson();
  // Runs after the record was serialized and before the derived values are written: the first half
  // of the output shows the stored state, the second half the initialized one.
  if (Status s = (*chara)->Init(); !s) Fail(path + ": " + s.message());
  core::translation::SetSelectLang(language);
  platform::JsonWriter w;
  w.StartObject();
  // record is already JSON, so it goes in as a nested object; written as a string it would be
  // quoted and escaped.
  w.Key("record").Raw(record);
  WriteDerivedValues(w, **chara, language);
  w.EndObject();
  PrintJson(w.Take());
}

void WriteSamples(const std::string& out) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, and a folder that already exists is
  // no error.
  fs::create_directories(out, ec);
  if (ec) Fail("cannot create " + out + ": " + ec.message());
  const auto& samples = core::Const::GetSampleCharas();
  for (int kind = 0; kind < core::Const::SampleCharaCount; ++kind) {
    char stem[32];
    // Kind 7 becomes sample-07; the leading zero keeps the files in numeric order when sorted by
    // name. Picture and record share the stem, which is how they pair up.
    std::snprintf(stem, sizeof stem, "sample-%02d", kind);
    const auto png = core::SamplePicturePng(kind);
    WriteOutputFile(fs::path(out) / (std::string(stem) + ".png"), png.data(), png.size());
    const std::string json = samples[static_cast<size_t>(kind)]->ToJson() + "\n";
    WriteOutputFile(fs::path(out) / (std::string(stem) + ".json"), json.data(), json.size());
  }
  platform::JsonWriter w;
  w.StartObject().Key("written").Int(core::Const::SampleCharaCount).Key("folder").String(out).EndObject();
  PrintJson(w.Take());
}

}  // namespace

void RegisterCharacterCommands(CLI::App& app) {
  auto* character = app.add_subcommand("character", "Characters from pictures and records");
  // Exactly one of the subcommands below must follow, so a bare "character" is a usage error.
  character->require_subcommand(1);

  struct Options {
    std::string path;
    std::string lang;
    int my = 0, enemy = 0;
    std::string outcome;
    std::string out;
  };
  // Held by shared pointer because the callbacks run during parsing, when this function has
  // already returned. path serves both generate and inspect, which works because a single run
  // picks one of them.
  auto options = std::make_shared<Options>();

  auto* generate = character->add_subcommand("generate", "Generate a character from a 50 × 50 PNG");
  generate->add_option("PICTURE", options->path, "PNG file")->required();
  generate->add_option("--lang", options->lang, "ja or en (default: the system language)");
  generate->callback([options] { Generate(options->path, ParseLanguage(options->lang)); });

  auto* inspect = character->add_subcommand("inspect", "Derived values of a stored character record");
  inspect->add_option("RECORD", options->path, "JSON file with one character record")->required();
  inspect->add_option("--lang", options->lang, "ja or en (default: the system language)");
  inspect->callback([options] { Inspect(options->path, ParseLanguage(options->lang)); });

  // Added to app and not to character, so this one and samples are called without the "character"
  // prefix.
  auto* rate = app.add_subcommand("rate", "Rating change of a duel");
  rate->add_option("MY", options->my, "rating of this side")->required();
  rate->add_option("ENEMY", options->enemy, "rating of the other side")->required();
  rate->add_option("OUTCOME", options->outcome, "win or lose")->required()->check(CLI::IsMember({"win", "lose"}));
  rate->callback([options] {
    // The result is a bare number, which is valid JSON by itself. The check on OUTCOME leaves win
    // and lose, so whatever is not "win" here is a loss.
    PrintJson(std::to_string(core::Const::GetRateChangeValue(options->my, options->enemy, options->outcome == "win")));
  });

  auto* samples = app.add_subcommand("samples", "Write the sample pictures and records");
  samples->add_option("--out", options->out, "folder to write into")->required();
  samples->callback([options] { WriteSamples(options->out); });
}

}  // namespace doodle::lab
