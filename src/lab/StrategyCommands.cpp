/*
 * Runs the strategy battle's rules without a display, as three commands: a single strike, the
 * boss's derived values, and a whole battle between two CPU sides. Records pass through ReadUnit,
 * so nothing is computed for a fighter that fails the strategy check. The battle command gathers
 * both sides into a definition, fills and checks it, seeds the global generator, and then ticks
 * until a winner exists or the frame limit is reached. Results are printed as one JSON object.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "core/FighterCheck.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "platform/Json.h"
#include "strategy/BossButton.h"
#include "strategy/StrategyBattle.h"
#include "strategy/StrategyDamage.h"
#include "strategy/StrategySamples.h"

namespace doodle::lab {
namespace {

using core::CharactorPtr;
using strategy::StrategyBattle;
using strategy::StrategyBattleDef;

constexpr std::uintmax_t kMaxRecordBytes = 4u << 20;
// A battle that has not ended after an hour of battle time is reported, not waited for.
constexpr int64_t kMaxFrames = 60 * 60 * 60;

// A record file, checked as a record from another player would be before a strategy battle.
CharactorPtr ReadUnit(const std::string& path) {
  auto record = core::Charactor::FromJson(ReadInputFile(path, kMaxRecordBytes));
  if (!record) Fail(path + ": " + record.message());
  // A record can be well-formed and still break the strategy rules, so this second check has its
  // own failure. Callers may take the returned pointer as a checked fighter.
  if (Status s = core::FighterCheck::CheckStrategy(**record); !s) Fail(path + ": " + s.message());
  return std::move(*record);
}

std::string_view TypeName(core::Const::DamageType type) { return core::ToString(type); }

// Holds one file when castle is set and two otherwise, attacker first. The lead may be given as a
// negative number.
struct StrikeOptions {
  std::vector<std::string> files;
  float lead = 0;
  bool special = false;
  bool castle = false;
};

// Computes a hit directly from the rules, without running a battle. The damage is that of a blow
// that lands; it is not scaled by the reported chance.
void Strike(const StrikeOptions& o) {
  // The count must match exactly, so a defender file given with --castle is an error rather than
  // being silently ignored. It also makes the indexing below valid.
  const size_t wanted = o.castle ? 1 : 2;
  if (o.files.size() != wanted)
    Fail(o.castle ? "strike --castle needs one record file, the attacker"
                  : "strike needs two record files, the attacker and the defender (or --castle)");
  const CharactorPtr attacker = ReadUnit(o.files[0]);
  platform::JsonWriter json;
  json.StartObject();
  if (o.castle) {
    // A castle hit has its own formulas that take only the attacker, so lead is unused and the
    // output has neither chance nor type.
    const int32_t damage = o.special ? strategy::StrategyDamage::CastleHissatsu(*attacker)
                                     : strategy::StrategyDamage::CastleStrike(*attacker);
    json.Key("damage").Int(damage);
  } else {
    const CharactorPtr defender = ReadUnit(o.files[1]);
    // Only an advantage counts: a lead of 12.5 is passed on as it is, while -30 becomes 0.
    const float lead = o.lead > 0 ? o.lead : 0.0f;
    const strategy::StrategyHit hit = o.special ? strategy::StrategyDamage::Hissatsu(*attacker, *defender, lead)
                                                : strategy::StrategyDamage::Strike(*attacker, *defender, lead);
    // The special move is reported as a certain hit, so HitChance is asked only for an ordinary
    // strike.
    const int32_t chance = o.special ? 100 : strategy::StrategyDamage::HitChance(*attacker, *defender);
    json.Key("chance").Int(chance).Key("damage").Int(hit.damage).Key("type").String(std::string(TypeName(hit.type)));
  }
  json.EndObject();
  PrintJson(json.Take());
}

// Lets a real BossButton prepare the boss and then reads the values back, so the output follows
// the panel's own rules rather than a copy of them.
void Boss(const std::string& file) {
  const CharactorPtr boss = ReadUnit(file);
  strategy::BossButton panel;
  // The two callbacks do nothing, since this command reads the panel's numbers and has no battle
  // to notify.
  panel.Init(
      *boss, [](const CharactorPtr&) {}, [] {});
  // The points come from the panel's boss, not from the record that was read, because the panel's
  // version is what is to be shown.
  const core::Charactor& b = *panel.Boss();
  const float increase = panel.IncreaseBossMaterPerSecond();
  platform::JsonWriter json;
  json.StartObject();
  json.Key("maxHitPoint").Int(b.maxHitPoint);
  json.Key("hitPoint").Int(b.hitPoint);
  json.Key("attackPoint").Int(b.attackPoint);
  json.Key("hissatsuAttackPoint").Int(b.hissatsuAttackPoint);
  json.Key("diffencePoint").Int(b.diffencePoint);
  // The gauge grows by increase per second, so filling it from 0 to 1 takes 1 / increase seconds:
  // at 0.05 per second that is 20 seconds.
  json.Key("firstSortieSeconds").Double(static_cast<double>(1.0f / increase));
  // Later waits scale the growth rate by kLaterWaitFactor, so a factor below 1 makes the wait
  // longer.
  json.Key("nextSortieSeconds").Double(static_cast<double>(1.0f / (increase * strategy::BossButton::kLaterWaitFactor)));
  json.Key("specialMoves").Int(panel.HissatsuRemainCount());
  json.EndObject();
  PrintJson(json.Take());
}

// Each side is given by its member files plus one boss file. The castle value is used for both
// sides, so neither starts with more life.
struct BattleOptions {
  std::vector<std::string> left, right;
  std::string leftBoss, rightBoss;
  int32_t seed = 0;
  int32_t castle = 8000;
  int32_t timeLimit = 240;
  int32_t wins = 0;
  bool sampleTeams = false;
};

// Appends the side's fighters in the order of the files and sets its boss. With samples allowed
// and no files given, it leaves both empty for FillMissingSides.
void ReadSide(const std::vector<std::string>& files, const std::string& bossFile, const char* side,
              std::vector<CharactorPtr>& team, CharactorPtr& boss, bool samples) {
  // The two tests differ exactly when one half is missing, for example three members without a
  // boss. Such a side is refused even with --sample-teams.
  if (files.empty() != bossFile.empty())
    Fail(std::string("the ") + side + " side needs both its members and its boss, or neither");
  if (files.empty() && !samples)
    Fail(std::string("no ") + side + " team: give --" + side + " and --" + side + "-boss, or --sample-teams");
  for (const std::string& file : files) team.push_back(ReadUnit(file));
  if (!bossFile.empty()) boss = ReadUnit(bossFile);
}

void Battle(const BattleOptions& o) {
  StrategyBattleDef def;
  ReadSide(o.left, o.leftBoss, "left", def.charactorsLeft, def.bossLeft, o.sampleTeams);
  ReadSide(o.right, o.rightBoss, "right", def.charactorsRight, def.bossRight, o.sampleTeams);
  // Must follow both ReadSide calls, which have already refused an empty side unless samples were
  // asked for.
  strategy::StrategySamples::FillMissingSides(def);
  def.castleLifeLeft = o.castle;
  def.castleLifeRight = o.castle;
  def.timeLimit = o.timeLimit;
  def.cpuLeft = true;
  def.cpuRight = true;
  def.cpuConsecutiveWins = o.wins;
  // Checks the completed definition, samples and options included, before it is moved into the
  // battle.
  if (Status s = StrategyBattle::CheckDef(def); !s) Fail(s.message());

  // The generator is global, so it is seeded before the battle is built and started; draws made in
  // either step then come from the chosen seed.
  engine::Random::Global().InitState(o.seed);
  strategy::HeadlessStrategyPresenter presenter;
  // The definition is moved in and must not be read afterwards. The presenter is declared first so
  // that it is destroyed after the battle that uses it.
  StrategyBattle battle(std::move(def), presenter);
  battle.Start();
  // Ticks run back to back with no waiting, so battle time is counted in frames and does not
  // follow the clock.
  while (!battle.IsBattleEnd()) {
    // The limit is 216,000 frames, which at 60 frames per second is the 3600 seconds given in the
    // message.
    if (battle.Frames() >= kMaxFrames)
      Fail("no castle fell in " + std::to_string(kMaxFrames / 60) + " s of battle time");
    battle.Tick();
  }
  // Dereferenced only after the loop has seen the battle end; the frame limit leaves through Fail
  // and never gets here.
  const strategy::StrategyBattleResult& r = *battle.Result();
  platform::JsonWriter json;
  json.StartObject();
  json.Key("winner").String(r.winner == strategy::Winner::winnerLeft ? "left" : "right");
  json.Key("lives").StartArray().Int(r.lives[0]).Int(r.lives[1]).EndArray();
  json.Key("heatUps").Int(r.heatUps);
  json.Key("summoned").StartArray().Int(r.summoned[0]).Int(r.summoned[1]).EndArray();
  json.Key("levels").StartArray().Int(r.levels[0]).Int(r.levels[1]).EndArray();
  json.Key("frames").Int64(r.frames);
  json.Key("seconds").Double(r.seconds);
  json.EndObject();
  PrintJson(json.Take());
}

}  // namespace

void RegisterStrategyCommands(CLI::App& app) {
  CLI::App* strategy = app.add_subcommand("strategy", "the strategy battle's rules headless");
  strategy->require_subcommand(1);

  // Held by shared pointer because the parser writes into it and the callback reads it after this
  // function has returned; the boss and battle options work the same way.
  auto strike = std::make_shared<StrikeOptions>();
  CLI::App* strikeCommand = strategy->add_subcommand("strike", "one hit that lands: chance, damage and its type");
  strikeCommand
      ->add_option("records", strike->files, "ATTACKER.json DEFENDER.json (or only ATTACKER.json with --castle)")
      ->required();
  strikeCommand->add_option("--lead", strike->lead, "the attacker side's morale minus the defender side's");
  strikeCommand->add_flag("--special", strike->special, "the special move's projectile (no dodge)");
  strikeCommand->add_flag("--castle", strike->castle, "the hit lands on a castle");
  strikeCommand->callback([strike] { Strike(*strike); });

  auto bossFile = std::make_shared<std::string>();
  CLI::App* boss = strategy->add_subcommand("boss", "the boss as its panel makes it");
  boss->add_option("record", *bossFile, "BOSS.json")->required();
  boss->callback([bossFile] { Boss(*bossFile); });

  auto options = std::make_shared<BattleOptions>();
  CLI::App* battle = strategy->add_subcommand("battle", "a whole battle, both sides played by the CPU");
  battle->add_option("--left", options->left, "the left team's record files (1 to 5)");
  battle->add_option("--left-boss", options->leftBoss, "the left boss's record file");
  battle->add_option("--right", options->right, "the right team's record files (1 to 5)");
  battle->add_option("--right-boss", options->rightBoss, "the right boss's record file");
  battle->add_option("--seed", options->seed, "seed of the rules' generator");
  // The range is checked during parsing, so a battle never starts with a castle life of zero or
  // less.
  battle->add_option("--castle", options->castle, "both castles' life")->check(CLI::Range(1, 1000000000));
  battle->add_option("--time-limit", options->timeLimit, "seconds before the first heat-up")
      ->check(CLI::Range(1, 86400));
  battle->add_option("--wins", options->wins, "consecutive wins the CPU plans with")->check(CLI::Range(0, 1000000));
  battle->add_flag("--sample-teams", options->sampleTeams, "sample kinds stand in for a side without files");
  battle->callback([options] { Battle(*options); });
}

}  // namespace doodle::lab
