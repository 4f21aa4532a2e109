/*
 * Runs the two phases of the same-picture game headless: dealing rounds from a pool, and the
 * battle between areas. Both read their characters through ReadRecords, which checks each record
 * before a rule sees it, and both draw from generators seeded by --seed, so the same files and
 * seed can be replayed. Results are gathered in one JSON object and printed at the end, so a
 * failure part way prints no partial output.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/FighterCheck.h"
#include "engine/Random.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "platform/Json.h"
#include "samepicture/TheSameBattle.h"
#include "samepicture/TheSameDeal.h"
#include "samepicture/TheSamePool.h"

namespace doodle::lab {
namespace {

using core::CharactorPtr;
using samepicture::PLAYER_AREA_COUNT;

// 64 MiB (67,108,864 bytes) for a whole file, which may hold many records.
constexpr std::uintmax_t kMaxPoolFileBytes = 64u << 20;
// The battle's target picks are kept off the rules' generator; the lab derives theirs from the seed.
constexpr int32_t kShuffleSeedOffset = 0x5a3e;

// The record must parse and also pass the fighter check. The where text leads the message, so a
// bad entry in a large pool can be found.
CharactorPtr CheckedRecord(const platform::JsonValue& value, const std::string& where) {
  auto record = core::Charactor::FromJson(value);
  if (!record) Fail(where + ": " + record.message());
  if (Status s = core::FighterCheck::Check(**record); !s) Fail(where + ": " + s.message());
  return std::move(*record);
}

// A file holds one character record or an array of them.
std::vector<CharactorPtr> ReadRecords(const std::string& path) {
  const std::string text = ReadInputFile(path, kMaxPoolFileBytes);
  auto doc = platform::JsonDocument::Parse(text, kMaxPoolFileBytes);
  if (!doc) Fail(path + ": " + doc.message());
  const platform::JsonValue root = doc->Root();
  std::vector<CharactorPtr> records;
  // Errors name the entry by its index from 0, so the third record of pool.json is "pool.json
  // [2]". An empty array is accepted and gives no records.
  if (root.IsArray()) {
    for (size_t i = 0; i < root.Size(); ++i)
      records.push_back(CheckedRecord(root[i], path + " [" + std::to_string(i) + "]"));
  } else {
    records.push_back(CheckedRecord(root, path));
  }
  return records;
}

struct DealOptions {
  std::vector<std::string> files;
  int32_t seed = 0;
  int rounds = 1;
};

void Deal(const DealOptions& o) {
  if (o.rounds < 1) Fail("--rounds is " + std::to_string(o.rounds) + ", it must be at least 1");
  std::vector<CharactorPtr> pool;
  for (const std::string& file : o.files)
    for (auto& c : ReadRecords(file)) pool.push_back(std::move(c));
  // Duplicates go first, so a file named twice does not count double when the pool is checked for
  // being playable.
  pool = samepicture::TheSamePool::DistinctById(pool);
  if (Status playable = samepicture::TheSamePool::CheckPlayable(pool); !playable) Fail(playable.message());

  // One generator serves all rounds: each round goes on from the last, so --rounds 3 begins with
  // the same round that --rounds 1 deals for that seed.
  engine::Random random(o.seed);
  platform::JsonWriter json;
  json.StartObject().Key("rounds").StartArray();
  for (int round = 0; round < o.rounds; ++round) {
    auto deal = samepicture::DealRound(pool, random);
    if (!deal) Fail(deal.message());
    json.StartObject().Key("atari").String(deal->atari->id).Key("areas").StartArray();
    for (const auto& area : deal->areas) {
      json.StartArray();
      for (const auto& picture : area) json.String(picture.charactor->id);
      json.EndArray();
    }
    json.EndArray().EndObject();
  }
  json.EndArray().EndObject();
  PrintJson(json.Take());
}

// --area starts an area; the files after it are its fighters; --seed N anywhere.
void Battle(const std::vector<std::string>& args) {
  // areaCount is the number of areas opened so far, so files go to index areaCount - 1. "--area
  // a.json --area b.json c.json" puts a's records in area 0 and those of b and c in area 1.
  samepicture::TheSameBattle::Areas areas;
  int areaCount = 0;
  int32_t seed = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--area") {
      if (++areaCount > PLAYER_AREA_COUNT) Fail("at most " + std::to_string(PLAYER_AREA_COUNT) + " areas fight");
    } else if (arg == "--seed") {
      // Steps on to the value, so the loop does not take it for a file name. If --seed is
      // repeated, the last one counts.
      if (++i == args.size()) Fail("--seed needs a number");
      try {
        size_t used = 0;
        seed = std::stoi(args[i], &used);
        // stoi stops at the first character that is not a digit: "12x" gives 12 with 2 of 3
        // characters used, and is refused here. Text without a number and values out of range
        // throw by themselves and get the same message.
        if (used != args[i].size()) throw std::invalid_argument(args[i]);
      } catch (const std::exception&) {
        Fail("--seed is \"" + args[i] + "\", it must be a whole number");
      }
    } else if (arg.rfind("--", 0) == 0) {
      Fail("unknown option " + arg);
    } else {
      // Without this check the index below would be -1 turned into a huge size_t.
      if (areaCount == 0) Fail(arg + " comes before the first --area");
      for (auto& c : ReadRecords(arg)) areas[static_cast<size_t>(areaCount - 1)].push_back(std::move(c));
    }
  }
  if (areaCount < 2) Fail("a battle needs at least two --area groups, got " + std::to_string(areaCount));
  // Single areas may be empty, as in "--area --area b.json", but not all of them.
  bool anyFighter = false;
  for (const auto& area : areas) anyFighter = anyFighter || !area.empty();
  if (!anyFighter) Fail("every area is empty; a battle needs at least one fighter");

  engine::Random random(seed);
  // The XOR with a nonzero constant gives this generator a seed that always differs from the
  // rules' one: seed 0 becomes 0x5a3e.
  engine::Random shuffle(seed ^ kShuffleSeedOffset);
  samepicture::HeadlessBattlePresenter presenter;
  samepicture::TheSameBattle battle(areas, presenter, {&random, &shuffle});
  // The outcome is read straight after this call, with nothing else driving the battle.
  battle.Begin();

  platform::JsonWriter json;
  json.StartObject();
  json.Key("winner").Int(battle.Winner());
  json.Key("rounds").Int(battle.RoundCount());
  json.Key("attacks").Int(battle.AttackCount());
  json.Key("survivors").StartArray();
  // Prints one list for each --area given, in order. An area without survivors prints [], so a
  // position in the list is still the area's number.
  for (int area = 0; area < areaCount; ++area) {
    json.StartArray();
    for (const auto& f : battle.Fighters())
      if (f.alive && f.area == area) json.String(f.charactor->id);
    json.EndArray();
  }
  json.EndArray();
  json.EndObject();
  PrintJson(json.Take());
}

}  // namespace

void RegisterSamePictureCommands(CLI::App& app) {
  CLI::App* same = app.add_subcommand("samepicture", "the four-player same-picture game headless");
  same->require_subcommand(1);

  auto options = std::make_shared<DealOptions>();
  CLI::App* deal = same->add_subcommand("deal", "deal rounds from a pool of character records");
  deal->add_option("pool", options->files, "files of one character record or an array of them (JSON)")->required();
  deal->add_option("--seed", options->seed, "seed of the rules' generator");
  deal->add_option("--rounds", options->rounds, "number of rounds to deal (default 1)");
  deal->callback([options] { Deal(*options); });

  CLI::App* battle = same->add_subcommand(
      "battle", "the battle phase: --area FILE… --area FILE… [--area …] (up to four, an area may be empty) [--seed N]");
  // The order of repeated --area groups carries meaning, which named options would lose. This
  // makes CLI11 leave the arguments unparsed, and Battle reads them from remaining() itself.
  battle->prefix_command();
  // The raw pointer is owned by its parent command, so it is still valid when the callback runs.
  battle->callback([battle] { Battle(battle->remaining()); });
}

}  // namespace doodle::lab
