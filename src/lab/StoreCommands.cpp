/*
 * Implements the "store" and "profile" commands, which inspect or change the player's saved data
 * and print the outcome as JSON. Each handler builds an OpenStore, which opens the SQLite store,
 * installs it in the global Repository and uninstalls it on leaving the scope. Repository and
 * UserInfo calls are made while that object is alive. The data folder and the start-fresh flag are
 * shared by both families, and input that can be checked without the store is checked before it is
 * opened.
 */
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "lab/Commands.h"
#include "lab/LabIo.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Ticks.h"
#include "store/LocalStore.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::lab {
namespace {

namespace fs = std::filesystem;
using store::Repository;
using store::UserInfo;

// --start-fresh: a damaged store may be kept aside and replaced by an empty one.
bool g_startFresh = false;

// One character record with a 50 × 50 picture is a few kilobytes; this is generous.
constexpr std::uintmax_t kMaxRecordBytes = 4u << 20;

// Unwraps a result or ends the command with its message, which lets calls be nested inside
// expressions. The value is moved out, so types that cannot be copied work too.
template <class T>
T Check(Result<T> result) {
  if (!result) Fail(result.message());
  return std::move(*result);
}
// Overload for operations that yield only success or failure.
void Check(const Status& status) {
  if (!status) Fail(status.message());
}

std::string ReadRecordFile(const std::string& path) { return ReadInputFile(path, kMaxRecordBytes); }

// Opens the game's store in the folder for the length of one command, as the game would.
class OpenStore {
 public:
  // Opens the store and, if it is damaged and the user agreed, moves it aside and opens an empty
  // one. Install is the last statement, so leaving early by an exception has no installation to
  // undo; the destructor would not run in that case.
  explicit OpenStore(const std::string& dataDir) {
    const fs::path folder = dataDir.empty() ? platform::DefaultDataFolder() : fs::path(dataDir);
    // Separates a damaged store from other failures to open. Only damage may lead to the file
    // being put aside; another error goes straight to the Check below.
    bool damaged = false;
    auto opened = platform::SqlitePreferenceStore::Open(folder, &damaged);
    if (!opened && damaged) {
      if (!g_startFresh)
        Fail(opened.message() +
             "\nNothing was changed. Run again with --start-fresh to keep the file aside under corrupt/ and start "
             "with an empty store.");
      // The current time, formatted as a file stamp, is passed along to mark the copy that is
      // kept.
      auto kept = platform::SqlitePreferenceStore::KeepAside(
          folder, platform::FormatFileStamp(platform::SystemClock().NowTicks()));
      if (!kept) Fail(opened.message() + "; it could not be kept aside: " + kept.message());
      std::fprintf(stderr, "%s\n", store::LocalStore::DamagedNotice(opened.message(), *kept).c_str());
      // The second attempt asks for no damage flag: should it fail as well, the Check below ends
      // the command instead of putting another file aside.
      opened = platform::SqlitePreferenceStore::Open(folder);
    }
    store_ = Check(std::move(opened));
    // Repository receives a shared pointer to the same store, so store() and Repository work on
    // one open database.
    Repository::Install({store_, std::make_shared<platform::SystemClock>(), folder, nullptr});
  }
  // The body runs before store_ is destroyed, so Repository is uninstalled while this object still
  // holds the store.
  ~OpenStore() { Repository::Uninstall(); }
  // A copy would have its own destructor and uninstall Repository while the first object still
  // needs it.
  OpenStore(const OpenStore&) = delete;
  OpenStore& operator=(const OpenStore&) = delete;

  platform::PreferenceStore& store() { return *store_; }

 private:
  std::shared_ptr<platform::SqlitePreferenceStore> store_;
};

// Separates three outcomes: a failed read ends the command, an absent key prints null, and present
// text is printed only if it parses as JSON.
void StoreGet(const std::string& dataDir, const std::string& key) {
  OpenStore open(dataDir);
  auto text = Check(open.store().Get(key));
  if (!text) return PrintJson("null");
  // Raw, but never something that is not JSON on stdout.
  auto document = platform::JsonDocument::Parse(*text);
  if (!document) Fail("the text under \"" + key + "\" is not valid JSON: " + document.message());
  // Prints the stored text itself rather than the parsed document, so spacing and key order come
  // out as saved.
  PrintJson(std::move(*text));
}

void MergeCharacter(const std::string& dataDir, const std::string& path) {
  // The file is read and parsed before the store is opened, so a bad record ends the command
  // without touching the player's data.
  auto record = core::Charactor::FromJson(ReadRecordFile(path));
  if (!record) Fail(path + ": " + record.message());
  OpenStore open(dataDir);
  Check(Repository::MergeCharactor(*record));
  platform::JsonWriter w;
  w.StartObject();
  w.Key("id").String((*record)->id);
  // Read after the merge, so the output shows the rating that now belongs to this id.
  w.Key("rate").Int(Check(Repository::GetRate((*record)->id)));
  w.EndObject();
  PrintJson(w.Take());
}

void RemoveCharacter(const std::string& dataDir, const std::string& id) {
  OpenStore open(dataDir);
  // A null pointer here is an ordinary answer, "no such character", and is kept apart from a
  // failed lookup, which Check turns into an error.
  core::CharactorPtr charactor = Check(Repository::GetCharactor(id));
  const bool local = charactor != nullptr;
  if (!local) {
    // Not among the player's own: the removal falls to the gauntlet's scouted characters.
    charactor = std::make_shared<core::Charactor>();
    charactor->id = id;
  }
  Check(Repository::RemoveCharactor(charactor));
  platform::JsonWriter w;
  w.StartObject();
  w.Key("removed").String(id);
  w.Key("local").Bool(local);
  w.EndObject();
  PrintJson(w.Take());
}

void ListCharacters(const std::string& dataDir, bool sortedRate) {
  OpenStore open(dataDir);
  const auto charactors = Check(sortedRate ? Repository::GetCharactorsSortedRate() : Repository::GetCharactors());
  // Ratings are fetched once as a map, so listing many characters needs no separate rating query
  // for each.
  const auto rates = Check(Repository::GetRatesById());
  platform::JsonWriter w;
  w.StartArray();
  for (const auto& c : charactors) {
    const auto found = rates.find(c->id);
    // A character without an entry is listed with the default rating; nothing is written back to
    // the store.
    const int32_t rate = found == rates.end() ? Repository::DefaultRate : found->second;
    w.StartObject();
    w.Key("id").String(c->id);
    w.Key("name").String(c->name);
    w.Key("rate").Int(rate);
    w.EndObject();
  }
  w.EndArray();
  PrintJson(w.Take());
}

void ShowRate(const std::string& dataDir, const std::string& id) {
  OpenStore open(dataDir);
  PrintJson(std::to_string(Check(Repository::GetRate(id))));
}

void ShowProfile(const std::string& dataDir) {
  OpenStore open(dataDir);
  PrintJson(Check(UserInfo::TryInstance())->ToJson());
}

// Takes the sign off first because from_chars does not accept a leading plus. "+250" and "250"
// both give 250, and "-250" gives -250.
int64_t ParseCoinChange(const std::string& text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  int64_t amount = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), amount);
  // Refuses an empty number, one too large for 64 bits, trailing characters as in "12x", and
  // amounts above 2147483647.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() ||
      amount > std::numeric_limits<int32_t>::max())
    Fail("coin change is \"" + text + "\", expected +N or -N with N at most 2147483647");
  return negative ? -amount : amount;
}

void ChangeCoins(const std::string& dataDir, const std::string& change) {
  // Parsed before the store is opened, so a malformed amount fails without opening it.
  const int64_t delta = ParseCoinChange(change);
  OpenStore open(dataDir);
  UserInfo& profile = *Check(UserInfo::TryInstance());
  // Added in 64 bits so the limits can be tested on the true sum: 2147483647 + 1 becomes
  // 2147483648 here instead of overflowing.
  const int64_t next = int64_t{profile.coinCount} + delta;
  // With 30 coins owned and -50 requested, next is -20 and the command ends before the profile is
  // changed.
  if (next < 0)
    Fail("not enough coins: " + std::to_string(profile.coinCount) + " owned, " + std::to_string(-delta) + " to spend");
  if (next > std::numeric_limits<int32_t>::max()) Fail("the coin count would pass 2147483647");
  // The two checks above keep next between 0 and 2147483647, so the cast loses nothing.
  profile.coinCount = static_cast<int32_t>(next);
  // The new count is printed only after saving has succeeded.
  Check(UserInfo::Save());
  PrintJson(std::to_string(profile.coinCount));
}

// --data-dir is accepted before or after the leaf command.
CLI::App* Leaf(CLI::App* family, const char* name, const char* description) {
  CLI::App* leaf = family->add_subcommand(name, description);
  // Options the leaf does not know are handed up to its parent, where --data-dir and --start-fresh
  // are declared.
  leaf->fallthrough();
  return leaf;
}

}  // namespace

void RegisterStoreCommands(CLI::App& app) {
  // Both command families bind their option to this one string. The callbacks copy the shared
  // pointer, so the string outlives this function and is read only when a command runs.
  auto dataDir = std::make_shared<std::string>();
  const char* dataDirHelp = "the game's data folder (default: DOODLE_BRAWL_DATA_DIR, else the per-user folder)";

  CLI::App* storeCmd = app.add_subcommand("store", "the player's stored characters, ratings and documents");
  storeCmd->require_subcommand(1);
  storeCmd->add_option("--data-dir", *dataDir, dataDirHelp);
  const char* startFreshHelp = "keep a damaged store aside under corrupt/ and start with an empty one";
  storeCmd->add_flag("--start-fresh", g_startFresh, startFreshHelp);

  auto key = std::make_shared<std::string>();
  Leaf(storeCmd, "get", "print the raw document under KEY, or null")
      ->callback([=] { StoreGet(*dataDir, *key); })
      ->add_option("KEY", *key, "preference key, e.g. charactor")
      ->required();

  auto record = std::make_shared<std::string>();
  Leaf(storeCmd, "merge-character", "insert or replace a character record; prints its id and rating")
      ->callback([=] { MergeCharacter(*dataDir, *record); })
      ->add_option("RECORD", *record, "a character record as JSON")
      ->required();

  // Used by both remove-character and rate; only one leaf runs per call, so the two cannot
  // overwrite each other's value.
  auto id = std::make_shared<std::string>();
  Leaf(storeCmd, "remove-character", "remove a character with its rating (or a scouted one)")
      ->callback([=] { RemoveCharacter(*dataDir, *id); })
      ->add_option("ID", *id, "character id")
      ->required();

  auto sortedRate = std::make_shared<bool>(false);
  CLI::App* characters = Leaf(storeCmd, "characters", "list the stored characters as {id, name, rate}");
  characters->add_flag("--sorted-rate", *sortedRate, "highest rating first");
  characters->callback([=] { ListCharacters(*dataDir, *sortedRate); });

  Leaf(storeCmd, "rate", "print a character's rating (1500 when it has none)")
      ->callback([=] { ShowRate(*dataDir, *id); })
      ->add_option("ID", *id, "character id")
      ->required();

  CLI::App* profileCmd = app.add_subcommand("profile", "the player profile");
  profileCmd->require_subcommand(1);
  profileCmd->add_option("--data-dir", *dataDir, dataDirHelp);
  profileCmd->add_flag("--start-fresh", g_startFresh, startFreshHelp);
  Leaf(profileCmd, "show", "print the profile")->callback([=] { ShowProfile(*dataDir); });
  auto change = std::make_shared<std::string>();
  CLI::App* coins = Leaf(profileCmd, "coins", "add (+N) or spend (-N) coins; prints the new count");
  coins->callback([=] { ChangeCoins(*dataDir, *change); });
  // "-5" is a value here, not an option.
  coins->add_option("CHANGE", *change, "+N or -N")->required()->allow_extra_args(false);
  coins->positionals_at_end(false);
}

}  // namespace doodle::lab
