/*
 * Plays the stored online gauntlet from the command line, or prints where it stands. Either
 * command builds a Session, which opens the game's stores over a data folder and sets up a
 * GauntletRun on the profile's run data. Playing first brings that run to a point where a battle
 * can start, then repeats one cycle: take stored rivals or fetch new ones, fight headless, record
 * the win or loss. The run's own calls have to follow that order, and a refused one ends the
 * command through an exception. JSON is printed only once the work is done, so a failed command
 * leaves stdout empty.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "core/FighterCheck.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"
#include "platform/Ticks.h"
#include "store/LocalStore.h"
#include "store/OnlineStore.h"
#include "store/Repository.h"
#include "store/UserInfo.h"
#include "strategy/StrategyBattle.h"
#include "strategy/online/GauntletRun.h"
#include "strategy/online/RivalFetch.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using core::CharactorPtr;
using strategy::online::GauntletRun;
using strategy::online::OnlineStatus;
using strategy::online::RivalFetch;

// 4 MiB (4,194,304 bytes), the limit for one --team record file.
constexpr std::uintmax_t kMaxRecordBytes = 4u << 20;
// 216,000 frames. Fight divides by 60 to report seconds, so the limit is 3,600 s, one hour of
// battle time.
constexpr int64_t kMaxFrames = 60 * 60 * 60;
// Without --battles a run goes on until it is lost; a CPU that never loses is stopped here.
constexpr int kMaxBattles = 1000;

// Empty strings mean the option was not given. Session then takes the default data folder and
// leaves the choice of backend to the online store.
struct GauntletOptions {
  std::string backend;
  std::string dataDir;
};

// The team is only read when a new run has to start; a run that can go on keeps its own.
struct PlayOptions {
  std::vector<std::string> team;
  int32_t seed = 0;
  int battles = kMaxBattles;
};

// The game's stores over the data folder for one command: the profile holds the run.
class Session {
 public:
  // The local store starts first, the online store next, and the profile is read only when both
  // are up.
  explicit Session(const GauntletOptions& o) {
    const fs::path folder = o.dataDir.empty() ? platform::DefaultDataFolder() : fs::path(o.dataDir);
    if (Status local = store::LocalStore::Start(folder, clock_); !local) Fail(local.message());
    localUp_ = true;
    // An option left out is passed on as nullopt, so the store sees "not chosen" and not a backend
    // with an empty name.
    const auto backend = o.backend.empty() ? std::nullopt : std::optional<std::string>(o.backend);
    if (Status online = store::OnlineStore::Start(folder, clock_, mainThread_, backend); !online)
      Fail("the online store cannot be opened: " + online.message());
    onlineUp_ = true;
    auto profile = store::UserInfo::TryInstance();
    if (!profile) Fail(profile.message());
    // The run saves and reads the time through these two callbacks. The second holds its own share
    // of the clock, so it stays valid for as long as the run keeps it.
    run_.emplace((*profile)->strategyBattleOnlineData, [] { return store::UserInfo::Save(); },
                 [clock = clock_] { return clock->NowTicks(); });
  }
  ~Session() {
    // The order matters: the run goes first because it works on the profile and can save it. The
    // online store then stops, and the drain runs what is still queued while the local store is
    // open.
    run_.reset();
    if (onlineUp_) store::OnlineStore::Stop();
    mainThread_->Drain();
    if (localUp_) store::LocalStore::Stop();
  }
  // The stores are started and stopped globally, so a copy's destructor would stop them a second
  // time.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The constructor either fills run_ or throws, so the dereference holds for every finished
  // Session.
  GauntletRun& Run() { return *run_; }
  engine::MainThreadQueue& MainThread() { return *mainThread_; }
  const engine::Clock& Clock() const { return *clock_; }

 private:
  std::shared_ptr<platform::SystemClock> clock_ = std::make_shared<platform::SystemClock>();
  std::shared_ptr<engine::MainThreadQueue> mainThread_ = std::make_shared<engine::MainThreadQueue>();
  // Optional because the run can only be built once the profile is loaded, and because the
  // destructor has to drop it before the stores stop.
  std::optional<GauntletRun> run_;
  bool localUp_ = false;
  bool onlineUp_ = false;
};

// Turns a refused step of the run into the exception that ends the command, so no later step works
// on a run in the wrong state.
void Check(const Status& status) {
  if (!status) Fail(status.message());
}

// Keeps "no list" apart from "empty list": the first prints null, the second []. A null entry
// prints as "", so the other ids keep their positions.
void WriteIds(platform::JsonWriter& w, const std::optional<std::vector<CharactorPtr>>& list) {
  if (!list) {
    w.Null();
    return;
  }
  w.StartArray();
  for (const auto& c : *list) w.String(c ? c->id : "");
  w.EndArray();
}

void PrintStatus(const GauntletOptions& o) {
  Session s(o);
  // Resume comes before the data is read, as it does when playing, so the printed status is the
  // one a play command would start from.
  s.Run().Resume();
  const store::StrategyBattleOnlineData& d = s.Run().Data();
  platform::JsonWriter w;
  w.StartObject();
  w.Key("status").String(std::string(core::ToString(d.GetStatus())));
  w.Key("wins").Int(d.GetConsecutiveWins());
  w.Key("score").Int(d.GetScore());
  w.Key("nextScore").Int(d.GetNextScore());
  w.Key("life").Int(d.GetYourTeamHitPoint());
  w.Key("best").Int(d.GetHiScore());
  w.Key("total").Int(d.GetTotalScore());
  w.Key("unsent").Int(d.GetUnSentedScore());
  w.Key("team");
  WriteIds(w, d.GetYourTeam());
  w.Key("rivals");
  WriteIds(w, d.GetRivalTeam());
  w.Key("scouted");
  WriteIds(w, d.GetYourTeamScouted());
  w.EndObject();
  PrintJson(w.Take());
}

// Keeps the order of the files, since the first one is the boss. The first file that cannot be
// read, parsed or fielded ends the command with its name in the message.
std::vector<CharactorPtr> ReadTeam(const std::vector<std::string>& files) {
  if (files.size() != GauntletRun::kTeamSize)
    Fail("--team needs " + std::to_string(GauntletRun::kTeamSize) + " record files, boss first, not " +
         std::to_string(files.size()));
  std::vector<CharactorPtr> team;
  for (const std::string& file : files) {
    auto record = core::Charactor::FromJson(ReadInputFile(file, kMaxRecordBytes));
    if (!record) Fail(file + ": " + record.message());
    if (Status fit = core::FighterCheck::CheckStrategy(**record); !fit) Fail(file + ": " + fit.message());
    team.push_back(std::move(*record));
  }
  return team;
}

// Six rivals from the online store, waited for as the standby screen waits.
std::vector<CharactorPtr> FetchRivals(Session& s) {
  // The player's own characters are needed to work out which rival ids the fetch has to leave out.
  auto own = store::Repository::GetCharactors();
  if (!own) Fail("the own characters cannot be read: " + own.message());
  // The fetch gets a queue that lives only as long as this call. Its poster holds the queue
  // weakly, so an action that arrives after the return is dropped instead of reaching locals that
  // are gone.
  auto queue = std::make_shared<engine::MainThreadQueue>();
  std::weak_ptr<engine::MainThreadQueue> weak = queue;
  RivalFetch fetch([](int count, auto done) { store::Repository::CallbackRandomCharactorsFromRemote(count, done); },
                   [weak](std::function<void()> action) {
                     if (auto q = weak.lock()) q->Post(std::move(action));
                   });
  // Two layers: an empty optional means no answer yet, a filled one holds either the rivals or the
  // failure.
  std::optional<Result<RivalFetch::Rivals>> answer;
  fetch.Start(s.Run().ExcludedRivalIds(*own), s.Clock().NowTicks(),
              [&answer](Result<RivalFetch::Rivals> r) { answer.emplace(std::move(r)); });
  // The store's queue is drained before the fetch's own, so an answer passed from one to the other
  // is handled in the same pass. The loop has no time limit itself; it ends when the fetch reports
  // rivals or a failure.
  while (!answer) {
    s.MainThread().Drain();
    queue->Drain();
    fetch.Update(s.Clock().NowTicks());
    if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!*answer) Fail("no rivals: " + answer->message());
  return std::move((*answer)->charactors);
}

// Puts the stored run where a battle can start, as the entry, result and scout screens would.
void StartOrResume(Session& s, const std::vector<std::string>& teamFiles) {
  GauntletRun& run = s.Run();
  run.Resume();
  const OnlineStatus status = run.GetStatus();
  // A run stored at BattleStart had a battle begun but no result recorded. It counts as ended,
  // just like a lost one, so that battle cannot be fought again.
  const bool ended = status == OnlineStatus::BattleStart || status == OnlineStatus::BattleLose;
  // A refused call leaves the stored run as it was: an ended run goes to the top only once a new
  // team has been read.
  if (ended || status == OnlineStatus::StandBy) {
    if (teamFiles.empty())
      Fail(std::string(ended ? "the stored run has ended" : "no run is stored") +
           ": give --team with six record files, boss first");
    const std::vector<CharactorPtr> team = ReadTeam(teamFiles);
    if (ended) Check(run.ToTop());
    Check(run.DecideYourTeam(team));
  } else if (!teamFiles.empty()) {
    // Goes to stderr so that stdout carries nothing but the JSON result.
    std::fprintf(stderr, "doodle-lab: the stored run goes on with its own team; --team is not used\n");
  }
  // Left on the scout screen: the first rival joins, as after every win here. With nobody to
  // scout the run goes on to new rivals.
  if (run.GetStatus() == OnlineStatus::BattleWin)
    if (auto rivals = run.StoredRivals()) Check(run.Scouted(rivals->front()));
}

// Takes the definition by value because it changes it and then moves it into the battle. The
// result is read only after the loop has seen the battle end.
strategy::StrategyBattleResult Fight(strategy::StrategyBattleDef def) {
  def.cpuRight = true;  // the player's side too, with the run's wins
  if (Status fit = strategy::StrategyBattle::CheckDef(def); !fit) Fail(fit.message());
  strategy::HeadlessStrategyPresenter presenter;
  strategy::StrategyBattle battle(std::move(def), presenter);
  battle.Start();
  while (!battle.IsBattleEnd()) {
    // Checked before each tick. Two sides that never bring a castle down would otherwise keep the
    // command running forever.
    if (battle.Frames() >= kMaxFrames)
      Fail("no castle fell in " + std::to_string(kMaxFrames / 60) + " s of battle time; the battle is left unfinished");
    battle.Tick();
  }
  return *battle.Result();
}

// Each pass fights one battle and records it in the run before the next begins. With --battles 3
// and a loss in the second, two results are printed and the third battle is not fought.
void Play(const GauntletOptions& o, const PlayOptions& p) {
  Session s(o);
  StartOrResume(s, p.team);
  GauntletRun& run = s.Run();
  // Seeded once for the whole command, not per battle. The second battle goes on from where the
  // first left the generator, so two commands of one battle with the same seed need not match one
  // command of two.
  engine::Random::Global().InitState(p.seed);
  platform::JsonWriter w;
  w.StartObject().Key("results").StartArray();
  for (int battle = 0; battle < p.battles; ++battle) {
    std::vector<CharactorPtr> rivals;
    // Rivals already decided for the run are fought first; new ones are fetched only when none are
    // stored.
    if (auto stored = run.StoredRivals()) {
      rivals = std::move(*stored);
    } else {
      rivals = FetchRivals(s);
      Check(run.DecideRivalTeam(rivals));
    }
    const std::vector<CharactorPtr> yours = run.YourTeam().charactors;
    // Comes before the fight. If Fight then fails, neither a win nor a loss is recorded and the
    // run stays where this call left it.
    Check(run.StartBattle());
    const strategy::StrategyBattleResult result = Fight(run.BattleDef(rivals, yours));
    // The player's team fights on the right side.
    const bool won = result.winner == strategy::Winner::winnerRight;
    if (won) {
      // The win has to be recorded before scouting: a won run waits on the scout screen until a
      // rival is chosen. Here the first rival is always taken.
      Check(run.WinBattle(result.yourRemainLife));
      Check(run.Scouted(rivals.front()));
    } else {
      Check(run.LoseBattle());
    }
    // Read after the outcome is recorded, so the wins and score printed already count this battle.
    const store::StrategyBattleOnlineData& d = run.Data();
    w.StartObject();
    w.Key("winner").String(won ? "you" : "rival");
    w.Key("life").Int(result.yourRemainLife);
    w.Key("wins").Int(d.GetConsecutiveWins());
    w.Key("score").Int(d.GetScore());
    w.EndObject();
    // Leaves only after the result is written, so the lost battle appears as the last entry.
    if (!won) break;
  }
  w.EndArray();
  w.Key("status").String(std::string(core::ToString(run.GetStatus())));
  w.EndObject();
  PrintJson(w.Take());
}

}  // namespace

// The options live in shared pointers captured by the callbacks, because parsing and the commands
// themselves happen after this function has returned.
void RegisterGauntletCommands(CLI::App& app) {
  auto o = std::make_shared<GauntletOptions>();
  CLI::App* gauntlet = app.add_subcommand("gauntlet", "the online strategy gauntlet over the game's stored run");
  gauntlet->require_subcommand(1);
  gauntlet->add_option("--backend", o->backend, "sqlite, redis or server (default: online.backend in settings.json)")
      ->check(CLI::IsMember({"sqlite", "redis", "server"}));
  gauntlet->add_option("--data-dir", o->dataDir,
                       "the game's data folder (default: DOODLE_BRAWL_DATA_DIR, else per-user)");

  CLI::App* status = gauntlet->add_subcommand("status", "the stored run");
  // Lets the family's options follow the subcommand too, as in "gauntlet status --data-dir DIR".
  status->fallthrough();
  status->callback([o] { PrintStatus(*o); });

  auto p = std::make_shared<PlayOptions>();
  CLI::App* play = gauntlet->add_subcommand(
      "play", "start or resume the stored run and play its battles headless, the CPU on both sides");
  play->fallthrough();
  play->add_option("--team", p->team, "six record files, boss first (for a new run)");
  play->add_option("--seed", p->seed, "seed of the rules' generator");
  play->add_option("--battles", p->battles, "at most this many battles (default: until the run is lost)")
      ->check(CLI::Range(1, kMaxBattles));
  play->callback([o, p] { Play(*o, *p); });
}

}  // namespace doodle::lab
