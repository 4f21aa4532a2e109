/*
 * Queries and changes the online character pool from the command line. Each command opens a
 * Session on the chosen backend, starts one asynchronous store call, blocks in Wait until its
 * callback delivers, and prints a single line. Check unwraps the answers, so an error from the
 * store and a missing answer both end the command as exceptions. Ids are checked to be GUIDs
 * before they become part of a database path or a repository call.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/MainThreadQueue.h"
#include "engine/Utf8.h"
#include "lab/Commands.h"
#include "platform/DataFolder.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Settings.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Ticks.h"
#include "store/OnlineStore.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/RemoteRepository.h"
#include "store/RemoteSeeder.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using store::RemoteRepository;

// Throwing unwinds the stack, so a Session that is open gets closed in its proper order.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// Hands back the value of a successful result or ends the command with its message. The result is
// taken by value, so moving out of it leaves nothing half-empty with the caller.
template <class T>
T Check(Result<T> result) {
  if (!result) Fail(result.message());
  return std::move(*result);
}

void Print(const std::string& json) { std::printf("%s\n", json.c_str()); }

// Empty strings mean the option was not given, and Session then falls back to the settings or the
// default folder.
struct OnlineOptions {
  std::string backend;
  std::string dataDir;
  std::string serverUrl;
  bool noSeed = false;
};

// The online store the game would use, seeded like the game when it is an empty embedded one.
struct Session {
  std::shared_ptr<store::RealtimeDatabase> database;
  std::shared_ptr<RemoteRepository> repository;
  std::shared_ptr<engine::MainThreadQueue> mainThread = std::make_shared<engine::MainThreadQueue>();
  // The database is given only a raw pointer to this store, so the Session owns it and must keep
  // it until the database is gone. It stays null unless the backend is "server".
  std::unique_ptr<platform::PreferenceStore> keys;
  bool throughServer = false;

  // Pass false for seedIfEmpty when the command fills the pool itself.
  explicit Session(const OnlineOptions& o, bool seedIfEmpty = true) {
    fs::path folder = o.dataDir.empty() ? platform::DefaultDataFolder() : fs::path(o.dataDir);
    auto settings = platform::Settings::Load(folder / platform::Settings::kFileName);
    // The command line wins over the settings file and the environment alike.
    if (!o.serverUrl.empty()) ::setenv("DOODLE_SERVER_URL", o.serverUrl.c_str(), 1);
    // The command line comes first, then the setting or its environment variable, and sqlite when
    // neither names a backend.
    const std::string backend =
        o.backend.empty() ? settings.String("online.backend", "DOODLE_ONLINE_BACKEND").value_or("sqlite") : o.backend;
    // Through the server the lab is the game's own device: its key is the one in the data folder's store.
    if (backend == "server") keys = Check(platform::SqlitePreferenceStore::Open(folder));
    database = Check(store::RemoteDatabaseFactory::Open(settings, folder, backend, keys.get()));
    // Asked of the database that was opened, so the commands branch on the backend really in use.
    throughServer = database->BackendName() == "server";
    if (seedIfEmpty && !o.noSeed) Check(store::OnlineStore::SeedEmbeddedIfEmpty(*database, platform::SystemClock()));
    // The lab keeps no profile: likes and reports are not noted anywhere.
    repository = RemoteRepository::Create({database, mainThread, nullptr, [](auto&) {}, [](auto&) {}});
  }
  // Members are destroyed in reverse order of declaration, which would take keys away before the
  // database that points to it. The explicit resets go from user to used: repository, database,
  // keys.
  ~Session() {
    repository.reset();
    database.reset();
    keys.reset();
  }
};

// Turns a callback call into a blocking one: start receives the callback, and its argument becomes
// the return value. Nothing is drained while this thread waits, so the callback has to run inside
// start or on another thread.
template <class T, class Start>
T Wait(Start start) {
  // Shared with the callback because an answer may come after the timeout has thrown; the promise
  // must still exist when it does.
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  start([promise](T value) { promise->set_value(std::move(value)); });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) Fail("the online store did not answer");
  return future.get();
}

// Returns the id so the check can sit inside the call that uses it. Report and Get dereference the
// path built from the id without testing it, so the check has to come first.
std::string CheckedId(const std::string& id) {
  if (!platform::IsGuid(id)) Fail("\"" + id + "\" is not a character id (a GUID)");
  return id;
}

void Seed(const OnlineOptions& o, int count) {
  // Zero is allowed and adds nothing.
  if (count < 0 || count > 100000) Fail("--count must be 0–100000");
  // No automatic seeding here: on an empty embedded pool, --count 10 would otherwise come on top
  // of the default set.
  Session s(o, false);
  if (s.throughServer) Fail("seed writes straight to the store; the game server takes no bulk writes");
  platform::SystemClock clock;
  // The generator's seed is the current tick count cut to 32 bits, so repeated commands add
  // different characters.
  Print(std::to_string(
      Check(store::RemoteSeeder::Seed(*s.database, count, static_cast<int32_t>(clock.NowTicks()), clock))));
}

// Two failures are covered: Wait throws when no answer comes, Check when the answer is an error.
void Rank(const OnlineOptions& o, int rate) {
  Session s(o);
  Print(std::to_string(
      Check(Wait<Result<int32_t>>([&](auto done) { s.repository->CallbackRankFromRemote(rate, done); }))));
}

void RateRank(const OnlineOptions& o, const std::string& id) {
  Session s(o);
  auto r = Check(
      Wait<Result<store::RateRank>>([&](auto done) { s.repository->CallbackRateRankFromRemote(CheckedId(id), done); }));
  platform::JsonWriter w;
  w.StartObject().Key("rate").Int(r.rate).Key("rank").Int(r.rank).EndObject();
  Print(w.Take());
}

void Near(const OnlineOptions& o, const std::string& id, int rate) {
  Session s(o);
  auto r = Check(Wait<Result<store::NearRateOpponent>>(
      [&](auto done) { s.repository->CallbackCharactorFromRemoteNearRate(CheckedId(id), rate, done); }));
  // Finding no opponent is a valid answer, so it prints null and the command succeeds.
  if (!r.charactor) return Print("null");
  platform::JsonWriter w;
  w.StartObject().Key("id").String(r.charactor->id).Key("rate").Int(r.rate).EndObject();
  Print(w.Take());
}

void Random(const OnlineOptions& o, int count) {
  // The bounds keep a single call reasonable; with 0 and an empty answer the output is [].
  if (count < 0 || count > 1000) Fail("N must be 0–1000");
  Session s(o);
  auto found = Check(Wait<Result<std::vector<core::CharactorPtr>>>(
      [&](auto done) { s.repository->CallbackRandomCharactorsFromRemote(count, done); }));
  platform::JsonWriter w;
  w.StartArray();
  for (const auto& c : found) w.String(c->id);
  w.EndArray();
  Print(w.Take());
}

void Like(const OnlineOptions& o, const std::string& id) {
  Session s(o);
  auto c = std::make_shared<core::Charactor>();
  // Only the id is filled in. The character is a carrier for the two calls below and is not loaded
  // from the store.
  c->id = CheckedId(id);
  // The like has to be finished before the count is read, or the printed number might not include
  // it.
  auto done = Wait<Status>([&](auto d) { s.repository->IncrementUserRatingLikeToRemote(*c, d); });
  if (!done) Fail(done.message());
  Print(std::to_string(
      Check(Wait<Result<int64_t>>([&](auto d) { s.repository->CallbackUserRatingLikeFromRemote(c, d); }))));
}

// Loads the stored record first, both to be sure the character exists and because the repository's
// report takes a whole character. The printed count comes from the increment itself through the
// server, and from a second read otherwise.
void Report(const OnlineOptions& o, const std::string& id) {
  Session s(o);
  // Checked before the path below is built and dereferenced.
  CheckedId(id);
  auto json = Check(Wait<Result<std::optional<std::string>>>([&](auto done) {
    s.database->Get(*store::DatabasePath::Of({store::RemoteTreeLayout::kCharactors, id}), done);
  }));
  // The read itself succeeded; an empty optional means nothing is stored under this id.
  if (!json) Fail("no online character " + id + " to report");
  auto c = Check(core::Charactor::FromJson(*json));
  const auto counter =
      *store::DatabasePath::Of({store::RemoteTreeLayout::kReport, id, store::RemoteTreeLayout::kReportCount});
  if (s.throughServer) {
    // The server keeps the count to itself and answers a report with it.
    return Print(std::to_string(
        Check(Wait<Result<int64_t>>([&](auto d) { s.database->Increment(counter, 1, 0, {}, std::move(d)); }))));
  }
  auto done = Wait<Status>([&](auto d) { s.repository->ReportCharactorToRemote(*c, d); });
  if (!done) Fail(done.message());
  // Read after the report is done, so the count includes it. A counter that does not exist prints
  // as 0.
  auto count = Check(Wait<Result<std::optional<std::string>>>([&](auto d) { s.database->Get(counter, d); }));
  Print(count.value_or("0"));
}

void Get(const OnlineOptions& o, const std::string& id) {
  Session s(o);
  auto json = Check(Wait<Result<std::optional<std::string>>>([&](auto done) {
    s.database->Get(*store::DatabasePath::Of({store::RemoteTreeLayout::kCharactors, CheckedId(id)}), done);
  }));
  if (!json) return Print("null");
  // Stored text was written by anyone: only valid JSON in valid UTF-8 reaches stdout.
  auto document = platform::JsonDocument::Parse(*json, store::RemoteTreeLayout::kMaxRecordBytes);
  if (!document) Fail("the stored record of " + id + " is not valid JSON: " + document.message());
  if (engine::Utf8::Sanitize(*json).size() != json->size()) Fail("the stored record of " + id + " is not valid UTF-8");
  // Prints the stored text as it is, not written out again from the parsed document.
  Print(*json);
}

// Adds a subcommand that also accepts the family's options after its own name, as in "online rank
// 1500 --backend redis".
CLI::App* Leaf(CLI::App* family, const char* name, const char* description) {
  CLI::App* leaf = family->add_subcommand(name, description);
  leaf->fallthrough();
  return leaf;
}

}  // namespace

void RegisterOnlineCommands(CLI::App& app) {
  auto o = std::make_shared<OnlineOptions>();
  CLI::App* online = app.add_subcommand("online", "the online character pool (embedded, Redis or the game server)");
  // Exactly one subcommand runs per command line, which is why several of them can share the same
  // id and rate holders below.
  online->require_subcommand(1);
  online
      ->add_option("--backend", o->backend,
                   "sqlite, redis or server (default: online.backend in settings.json, else sqlite)")
      ->check(CLI::IsMember({"sqlite", "redis", "server"}));
  online->add_option("--server-url", o->serverUrl,
                     "the game server for --backend server (default: online.server.url, DOODLE_SERVER_URL)");
  online->add_option("--data-dir", o->dataDir,
                     "the game's data folder (default: DOODLE_BRAWL_DATA_DIR, else per-user)");
  online->add_flag("--no-seed", o->noSeed, "do not seed an empty embedded pool first");

  // CLI11 writes the parsed value through a reference to this int. The callback's copy of the
  // pointer keeps it alive until then, after this function has returned.
  auto count = std::make_shared<int>(store::RemoteSeeder::kDefaultCount);
  Leaf(online, "seed", "add generated characters with spread ratings; prints how many")
      ->callback([=] { Seed(*o, *count); })
      ->add_option("--count", *count, "how many");
  // Shared by rank and near; id below is shared by every subcommand that takes an ID.
  auto rate = std::make_shared<int>(0);
  auto id = std::make_shared<std::string>();
  auto rankCmd = Leaf(online, "rank", "how many stored ratings are at or above RATE");
  rankCmd->add_option("RATE", *rate)->required();
  rankCmd->callback([=] { Rank(*o, *rate); });
  auto rateRank = Leaf(online, "rate-rank", "a character's rating (1500 when none) and its rank");
  rateRank->add_option("ID", *id)->required();
  rateRank->callback([=] { RateRank(*o, *id); });
  auto near = Leaf(online, "near", "an opponent near RATE other than ID: {\"id\",\"rate\"} or null");
  near->add_option("ID", *id)->required();
  near->add_option("RATE", *rate)->required();
  near->callback([=] { Near(*o, *id, *rate); });
  auto n = std::make_shared<int>(3);
  auto random = Leaf(online, "random", "ids of N random characters (repeats possible)");
  random->add_option("N", *n)->required();
  random->callback([=] { Random(*o, *n); });
  auto like = Leaf(online, "like", "like a character; prints its like count");
  like->add_option("ID", *id)->required();
  like->callback([=] { Like(*o, *id); });
  auto report = Leaf(online, "report", "report a character; prints its report count (4 withdraws it)");
  report->add_option("ID", *id)->required();
  report->callback([=] { Report(*o, *id); });
  auto get = Leaf(online, "get", "a character's stored JSON, or null");
  get->add_option("ID", *id)->required();
  get->callback([=] { Get(*o, *id); });
}

}  // namespace doodle::lab
