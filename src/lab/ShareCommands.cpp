/*
 * Defines the "share" command family, which turns character record files into share codes, card
 * images and replay codes, and reads such codes back. Outgoing commands load a record with
 * ReadRecord, hand it to an encoder or the card drawer, and print or write the result. Incoming
 * ones accept either literal text or a file path and decode it before doing anything else. Parsed
 * options live in heap objects shared between the command-line parser and the callbacks, which run
 * while the arguments are being parsed.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "lab/Commands.h"
#include "lab/DuelOutput.h"
#include "lab/LabIo.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Ticks.h"
#include "share/CardFont.h"
#include "share/CharacterCard.h"
#include "share/CharacterImport.h"
#include "share/CodeText.h"
#include "share/ReplayCode.h"
#include "share/ShareCode.h"
#include "share/ShareInput.h"
#include "store/RecordLimits.h"
#include "store/Repository.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;

// Size limits handed to ReadInputFile: 4u << 20 is 4,194,304 bytes for a record, and 16u << 20 is
// 16,777,216 for a card, which carries a whole image.
constexpr std::uintmax_t kMaxRecordBytes = 4u << 20;
constexpr std::uintmax_t kMaxCardBytes = 16u << 20;

// Parses in two stages, first the JSON syntax and then the record under RecordLimits, so the
// message tells which stage refused the file. Both checks count on Fail not returning, because the
// next statement dereferences the result.
core::CharactorPtr ReadRecord(const std::string& path) {
  const std::string text = ReadInputFile(path, kMaxRecordBytes);
  auto document = platform::JsonDocument::Parse(text);
  if (!document) Fail(path + ": " + document.message());
  auto record = store::RecordLimits::ReadCharactor(document->Root());
  if (!record) Fail(path + ": " + record.message());
  return std::move(*record);
}

void PrintLine(const std::string& text) { std::printf("%s\n", text.c_str()); }

void Code(const std::string& path) {
  // The temporary record pointer lives until the end of this statement, so the reference given to
  // Encode stays valid for the whole call.
  auto code = share::ShareCode::Encode(*ReadRecord(path));
  if (!code) Fail(path + ": " + code.message());
  PrintLine(*code);
}

// A path names a card or a file holding a code; anything else is the code itself.
share::ShareInput ReadInput(const std::string& input) {
  // With an error_code the file test returns false instead of throwing, so text that cannot be a
  // path, for example because it is too long, still falls through to ReadCode.
  std::error_code ec;
  if (fs::is_regular_file(input, ec)) {
    const std::string bytes = ReadInputFile(input, kMaxCardBytes);
    // The byte view points into the local string, which must therefore stay alive until Read has
    // returned.
    return share::ShareInput::Read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }
  return share::ShareInput::ReadCode(input);
}

// An empty dataDir only previews the record that would result. Otherwise the same shared data is
// imported through a Repository installed just for this call.
void Import(const std::string& input, const std::string& dataDir, const std::string& lang) {
  const share::ShareInput read = ReadInput(input);
  if (!read.shared) Fail(read.detail);
  platform::SystemClock clock;
  share::ImportResult result;
  if (dataDir.empty()) {
    result = share::CharacterImport::Preview(*read.shared, clock, {});
  } else {
    auto store = platform::SqlitePreferenceStore::Open(dataDir);
    if (!store) Fail(store.message());
    // The store's ownership passes to Repository here, so the local pointer must not be used
    // afterwards.
    store::Repository::Install({std::shared_ptr<platform::PreferenceStore>(std::move(*store)),
                                std::make_shared<platform::SystemClock>(), dataDir, nullptr});
    result = share::CharacterImport::Import(*read.shared, clock);
    // Uninstalling comes before the result is checked, so an import that reports an error does not
    // reach Fail with Repository still installed.
    store::Repository::Uninstall();
  }
  if (!result.ok()) Fail(result.detail);
  const core::LANGUAGE language = ParseLanguage(lang);
  platform::JsonWriter w;
  w.StartObject();
  w.Key("record").Raw(result.charactor->ToJson());
  // Reached only after a successful result, so true means that the import ran against a store and
  // false that this was a preview.
  w.Key("stored").Bool(!dataDir.empty());
  WriteDerivedValues(w, *result.charactor, language);
  w.EndObject();
  PrintJson(w.Take());
}

void Card(const std::string& path, const std::string& out, const std::string& lang) {
  core::CharactorPtr record = ReadRecord(path);
  share::CardFont font;
  auto png = share::CharacterCard::Png(*record, ParseLanguage(lang), font);
  if (!png) Fail(path + ": " + png.message());
  WriteOutputFile(out, png->data(), png->size());
  platform::JsonWriter w;
  w.StartObject().Key("card").String(out).Key("bytes").Int64(static_cast<int64_t>(png->size())).EndObject();
  PrintJson(w.Take());
}

// Serves both forms of the replay command: two inputs make a code, one input plays it. The parser
// leaves rates either empty or with exactly two entries. Unlike the other share commands, the
// language starts as "ja" rather than empty.
struct ReplayOptions {
  std::vector<std::string> inputs;
  int32_t seed = 0;
  std::vector<int32_t> rates;
  bool online = false;
  std::string lang = "ja";
  bool log = false;
};

// Needs two entries in inputs, which the callback checks before calling. The lang and log options
// play no part here.
void MakeReplay(const ReplayOptions& o) {
  const core::CharactorPtr first = ReadRecord(o.inputs[0]);
  const core::CharactorPtr second = ReadRecord(o.inputs[1]);
  std::array<int32_t, 2> rates{core::Const::DefaultRate, core::Const::DefaultRate};
  // Rates are replaced as a pair: "--rates 1600 1450" gives {1600, 1450} in the order of the input
  // files, while leaving the option out keeps DefaultRate for both.
  if (!o.rates.empty()) rates = {o.rates[0], o.rates[1]};
  auto code = share::ReplayCode::Encode(
      *first, *second, o.seed, rates, o.online ? core::Const::BattleType::VsOnline : core::Const::BattleType::VsLocal);
  if (!code) Fail(code.message());
  PrintLine(*code);
}

// Seed, rates and battle type come from the decoded replay, so --seed, --rates and --online have
// no effect in this form. Only lang and log are taken from the options.
void PlayReplay(const ReplayOptions& o) {
  std::string text = o.inputs[0];
  std::error_code ec;
  if (fs::is_regular_file(text, ec)) text = ReadInputFile(text, share::kMaxCodeChars);
  auto replay = share::ReplayCode::Decode(text);
  if (!replay) Fail(replay.message());
  platform::SystemClock clock;
  // The duel needs full fighters, which are rebuilt from the decoded replay before PrintDuel can
  // run it.
  auto fighters = share::ReplayCode::Fighters(*replay, clock);
  if (!fighters) Fail(fighters.message());
  PrintDuel({(*fighters)[0], (*fighters)[1]}, {replay->seed,
                                               {replay->rates[0], replay->rates[1]},
                                               replay->type == core::Const::BattleType::VsOnline,
                                               o.lang,
                                               o.log});
}

}  // namespace

void RegisterShareCommands(CLI::App& app) {
  auto* share = app.add_subcommand("share", "Share codes, character cards and replay codes");
  // Exactly one leaf command must follow, which is why the leaves below can share one Options
  // object without mixing their values.
  share->require_subcommand(1);

  struct Options {
    std::string record;
    std::string input;
    std::string dataDir;
    std::string lang;
    std::string out;
  };
  // The parser keeps references to these fields and the callbacks run after this function has
  // returned, so the object must live on the heap. Each callback holds a shared pointer that keeps
  // it alive.
  auto options = std::make_shared<Options>();

  auto* code = share->add_subcommand("code", "Print the share code of a character record");
  code->add_option("RECORD", options->record, "JSON file with one character record")->required();
  code->callback([options] { Code(options->record); });

  auto* import = share->add_subcommand("import", "Print the record a code or card would store");
  import->add_option("INPUT", options->input, "a share code, or a card PNG / text file holding a code")->required();
  import->add_option("--data-dir", options->dataDir, "store it in the game's store in this folder");
  import->add_option("--lang", options->lang, "language of the comment: ja or en (default: the system language)");
  import->callback([options] { Import(options->input, options->dataDir, options->lang);
});

auto* card = share->add_subcommand("card", "Draw the character card of a record");
card->add_option("RECORD", options->record, "JSON file with one character record")->required();
card->add_option("--out", options->out, "the card PNG to write")->required();
card->add_option("--lang", options->lang, "language of the card: ja or en (default: the system language)");
card->callback([options] { Card(options->record, options->out, options->lang); });

auto replayOptions = std::make_shared<ReplayOptions>();
auto* replay = share->add_subcommand(
    "replay", "A.json B.json --seed N prints the replay code of that duel; CODE prints the duel it replays");
replay->add_option("INPUTS", replayOptions->inputs, "two character record files, or one replay code (or file)")
    ->required()
    ->expected(1, 2);
replay->add_option("--seed", replayOptions->seed, "seed of the rules' generator");
// The list is taken only as two values, each from 1 to 2147483647, so MakeReplay can index both
// entries once the list is not empty.
replay->add_option("--rates", replayOptions->rates, "start rates of the two fighters (default 1500 each)")
    ->expected(2)
    ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
replay->add_flag("--online", replayOptions->online, "an online duel (the first fighter's win counts 1.5 times)");
replay->add_option("--lang", replayOptions->lang, "language of the texts: ja or en")
    ->check(CLI::IsMember({"ja", "en"}));
replay->add_flag("--log", replayOptions->log, "include the commentary in the output");
// The number of inputs alone picks the direction; the parser has already limited it to one or two.
replay->callback([replayOptions] {
  if (replayOptions->inputs.size() == 2)
    MakeReplay(*replayOptions);
  else
    PlayReplay(*replayOptions);
});
}  // namespace doodle::lab

}  // namespace doodle::lab
