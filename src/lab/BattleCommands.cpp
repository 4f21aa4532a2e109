/*
 * Runs battles without a window for the command line and prints each outcome as JSON on stdout.
 * The duel command either plays two record files once or repeats a pairing of sample kinds and
 * sums up the wins; the royale command ranks several records. Each path collects its fighters,
 * seeds the global generator, runs a HeadlessBattle and then reads the result from the rules it
 * returns. The generator is shared state, so seeding has to come before the battle.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/rules/HeadlessBattle.h"
#include "core/Charactor.h"
#include "core/Const.h"
#include "core/FighterCheck.h"
#include "lab/Commands.h"
#include "lab/DuelOutput.h"
#include "lab/LabIo.h"
#include "platform/Json.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using battle::BattleDef;
using battle::HeadlessBattle;
using core::CharactorPtr;
using BattleType = core::Const::BattleType;

// 4 MiB, the size limit handed to ReadInputFile for one record.
constexpr std::uintmax_t kMaxRecordBytes = 4u << 20;

// A fighter from a character record file: checked as an untrusted online record would be.
CharactorPtr ReadFighter(const std::string& path) {
  const std::string text = ReadInputFile(path, kMaxRecordBytes);
  auto record = core::Charactor::FromJson(text);
  // Fail must not return: the next line dereferences the record, which exists only if parsing
  // succeeded.
  if (!record) Fail(path + ": " + record.message());
  if (Status s = core::FighterCheck::Check(**record); !s) Fail(path + ": " + s.message());
  return std::move(*record);
}

struct DuelOptions {
  std::vector<std::string> files;
  std::vector<int> sampleKinds;
  int count = 1;
  int32_t seed = 0;
  std::vector<int32_t> rates;
  bool online = false;
  std::string lang = "ja";
  bool log = false;
};

// Adapts the command's options to the DuelSettings overload, so both kinds of duel get their
// definition from the same code.
BattleDef DuelDef(const DuelOptions& o, std::vector<CharactorPtr> fighters) {
  return DuelDef(DuelSettings{o.seed, o.rates, o.online, o.lang, o.log}, std::move(fighters));
}

}  // namespace

// The seed is not part of the definition; callers put it into the global generator themselves.
BattleDef DuelDef(const DuelSettings& o, std::vector<CharactorPtr> fighters) {
  BattleDef def;
  def.type = o.online ? BattleType::VsOnline : BattleType::VsLocal;
  def.charactors = std::move(fighters);
  // An empty list stands for two default rates. Otherwise the list is taken as it is, so it must
  // hold one rate per fighter in the fighters' order.
  def.rates = o.rates.empty() ? std::vector<int32_t>{core::Const::DefaultRate, core::Const::DefaultRate} : o.rates;
  def.language = ParseLanguage(o.lang);
  return def;
}

void PrintDuel(std::vector<CharactorPtr> fighters, const DuelSettings& o) {
  engine::Random::Global().InitState(o.seed);
  // DuelDef gets a copy of the vector because the fighters' hit points are read again below. The
  // copy holds pointers to the same Charactor objects.
  HeadlessBattle battle(DuelDef(o, fighters), o.log);
  const battle::BattleRules& rules = battle.Run();
  // Dereferenced without a check, which relies on DuelDef having picked one of the two duel types.
  const battle::DuelResult& result = *rules.GetDuelResult();

  platform::JsonWriter json;
  json.StartObject();
  json.Key("winner").Int(result.winner);
  json.Key("rounds").Int(rules.ConsumedRoundCount());
  json.Key("hitPoints").StartArray().Int(fighters[0]->hitPoint).Int(fighters[1]->hitPoint).EndArray();
  json.Key("rateChanges").StartArray().Int(result.rates.changes[0]).Int(result.rates.changes[1]).EndArray();
  json.Key("log").StartArray();
  for (const std::string& line : battle.Presenter().Log()) json.String(line);
  json.EndArray();
  json.EndObject();
  PrintJson(json.Take());
}

namespace {

void OneDuel(const DuelOptions& o) {
  if (o.files.size() != 2) Fail("duel needs two record files, or --sample-kinds");
  // Both files are read and checked before PrintDuel seeds the generator, so a bad record ends the
  // command before any battle starts.
  PrintDuel({ReadFighter(o.files[0]), ReadFighter(o.files[1])}, {o.seed, o.rates, o.online, o.lang, o.log});
}

// A bar on stderr, so stdout stays one JSON line.
class Progress {
 public:
  Progress(int total, bool shown) : total_(total), shown_(shown) {}
  void Step(int done) {
    if (!shown_) return;
    // Multiplied in 64 bits, as done * 100 would overflow an int from about 21.5 million duels on.
    // total_ must not be zero; ManyDuels rejects counts below 1.
    const int percent = static_cast<int>(static_cast<int64_t>(done) * 100 / total_);
    // Redraws once per percent and not once per duel. 100 is reached only when done equals total_,
    // so this return cannot swallow the closing line break.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    const int filled = percent / 5;
    // The precision cuts each fixed 20-character string to length: 47 percent gives 9 marks and 11
    // blanks. The carriage return draws over the previous bar.
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%", filled, "####################", 20 - filled, "                    ",
                 percent);
    if (done == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  int total_;
  bool shown_;
  int lastPercent_ = -1;
};

// Plays the same pairing o.count times and prints totals instead of single results. The sample
// kinds arrive as a pair because the option is declared with expected(2).
void ManyDuels(const DuelOptions& o) {
  if (!o.files.empty()) Fail("give either two record files or --sample-kinds, not both");
  if (o.count < 1) Fail("--count is " + std::to_string(o.count) + ", it must be at least 1");
  std::vector<CharactorPtr> fighters;
  for (int kind : o.sampleKinds) {
    // Checked before GetSampleChara, so that an index out of range ends in a readable message.
    if (kind < 0 || kind >= core::Const::SampleCharaCount)
      Fail("sample kind " + std::to_string(kind) + " does not exist (0 to " +
           std::to_string(core::Const::SampleCharaCount - 1) + ")");
    // A copy: the shared sample record is left as it is.
    fighters.push_back(std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind)));
  }
  // Seeded once, outside the loop: the generator runs on from duel to duel, so the duels can
  // differ while the whole series can be repeated from one seed. Seeding inside the loop would
  // restart each duel from the same state.
  engine::Random::Global().InitState(o.seed);
  const BattleDef def = DuelDef(o, fighters);

  // Shown on a terminal, and for 1000 duels or more even when stderr is redirected.
  Progress progress(o.count, isatty(STDERR_FILENO) != 0 || o.count >= 1000);
  int wins[2] = {0, 0};
  int64_t rounds = 0;
  for (int i = 0; i < o.count; ++i) {
    HeadlessBattle battle(def);
    const battle::BattleRules& rules = battle.Run();
    // winner is used directly as an index, so it has to be 0 or 1, in the order of the sample
    // kinds.
    ++wins[rules.GetDuelResult()->winner];
    rounds += rules.ConsumedRoundCount();
    progress.Step(i + 1);
  }

  platform::JsonWriter json;
  json.StartObject();
  json.Key("wins").StartArray().Int(wins[0]).Int(wins[1]).EndArray();
  // The cast keeps the fraction: 10 rounds over 4 duels give 2.5, where integer division would
  // give 2.
  json.Key("meanRounds").Double(static_cast<double>(rounds) / o.count);
  json.EndObject();
  PrintJson(json.Take());
}

void Royale(const std::vector<std::string>& files, int32_t seed) {
  if (files.size() < 3 || files.size() > 8)
    Fail("a battle royale needs 3 to 8 record files, got " + std::to_string(files.size()));
  BattleDef def;
  def.type = BattleType::BattleRoyal;
  for (const std::string& file : files) {
    def.charactors.push_back(ReadFighter(file));
    // One rate is added per fighter, which keeps rates and charactors the same length.
    def.rates.push_back(core::Const::DefaultRate);
  }
  engine::Random::Global().InitState(seed);
  // The definition can be moved away, as the output below takes its characters from the result.
  HeadlessBattle battle(std::move(def));
  const battle::BattleRules& rules = battle.Run();
  const battle::RoyaleResult& result = *rules.GetRoyaleResult();

  platform::JsonWriter json;
  json.StartObject();
  json.Key("ranking").StartArray();
  for (size_t i = 0; i < result.charactersInRankOrder.size(); ++i) {
    const core::Charactor& c = *result.charactersInRankOrder[i];
    // places is read with the index of charactersInRankOrder, so the two lists must run in
    // parallel.
    json.StartObject().Key("id").String(c.id).Key("name").String(c.name).Key("place").Int(result.places[i]).EndObject();
  }
  json.EndArray();
  json.Key("rounds").Int(rules.ConsumedRoundCount());
  json.EndObject();
  PrintJson(json.Take());
}

}  // namespace

void RegisterBattleCommands(CLI::App& app) {
  // CLI11 fills these fields and runs the callbacks while parsing, after this function has
  // returned. The callback's copy of the shared pointer keeps the options alive until then.
  auto options = std::make_shared<DuelOptions>();
  CLI::App* duel = app.add_subcommand("duel", "one duel headless, or many between sample kinds");
  duel->add_option("records", options->files, "two character record files (JSON)");
  duel->add_option("--sample-kinds", options->sampleKinds, "two sample kinds to fight many duels")->expected(2);
  duel->add_option("--count", options->count, "number of duels between the sample kinds");
  duel->add_option("--seed", options->seed, "seed of the rules' generator");
  // expected(2) means the list is either empty or complete, which are the two cases DuelDef
  // handles.
  duel->add_option("--rates", options->rates, "start rates of the two fighters (default 1500 each)")
      ->expected(2)
      ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
  duel->add_flag("--online", options->online, "an online duel (the first fighter's win counts 1.5 times)");
  duel->add_option("--lang", options->lang, "language of the texts: ja or en")->check(CLI::IsMember({"ja", "en"}));
  duel->add_flag("--log", options->log, "include the commentary in the output");
  duel->callback([options] {
    // The sample kinds decide the mode. OneDuel and ManyDuels then check the record files
    // themselves, since the parser leaves those optional.
    if (options->sampleKinds.empty())
      OneDuel(*options);
    else
      ManyDuels(*options);
  });

  auto files = std::make_shared<std::vector<std::string>>();
  auto seed = std::make_shared<int32_t>(0);
  CLI::App* royale = app.add_subcommand("royale", "a battle royale of 3 to 8 characters headless");
  royale->add_option("records", *files, "character record files (JSON)")->required();
  royale->add_option("--seed", *seed, "seed of the rules' generator");
  royale->callback([files, seed] { Royale(*files, *seed); });
}

}  // namespace doodle::lab
