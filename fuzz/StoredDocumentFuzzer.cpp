// Arbitrary text as each of the player's stored documents, read through the game's own paths.
// Nothing may crash or fail; text that is not JSON must be kept aside and read as absent; a
// document that was changed must have its original kept aside; a repaired document must read back
// clean; and the next write must work.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/Json.h"
#include "platform/MemoryPreferenceStore.h"
#include "store/CharaReleased.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace {

namespace fs = std::filesystem;
using doodle::Status;
using doodle::store::Repository;
using doodle::store::UserInfo;

// CheckKey runs once per input for each of these. ReadKey and the write step in CheckKey treat the
// user info as their final else, so a key added here needs its own branch in both.
constexpr const char* kKeys[] = {Repository::KEY_CHARACTOR, Repository::KEY_RATE,
                                 Repository::KEY_CHARACTOR_ISONLIECHALLANGER, Repository::KEY_CHARARELEASED,
                                 Repository::KEY_USERINFO};
constexpr const char* kFolderPrefix = "doodle-fuzz-documents-";
constexpr const char* kSomeId = "6b82f811-106e-4b35-a9ee-d304efe81077";

// The key is a string_view, which need not end in a NUL byte, so its length is passed to printf
// along with the pointer.
[[noreturn]] void Broken(std::string_view key, const std::string& what) {
  std::fprintf(stderr, "stored document \"%.*s\": %s\n", static_cast<int>(key.size()), key.data(), what.c_str());
  std::abort();
}

// Takes both Result and Status: it needs only a test for success and a message().
template <class R>
void MustRead(std::string_view key, const char* call, const R& result) {
  if (!result) Broken(key, std::string(call) + " failed: " + result.message());
}

// A small folder on tmpfs when there is one: copies are fsynced, and every run cleans it.
const fs::path& DataFolder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // libFuzzer leaves without running exit handlers: sweep the folders of runs that have ended.
    std::error_code ec;
    // With an error code the iterator does not throw; a folder that cannot be listed is simply not
    // swept.
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kFolderPrefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + std::strlen(kFolderPrefix), nullptr, 10);
      // Signal 0 sends nothing and only asks whether the process exists.
      // "doodle-fuzz-documents-4711" gives 4711, and the folder goes only if the answer is ESRCH;
      // EPERM means a live process of another user. A name without digits gives 0 and is skipped,
      // since kill would take 0 as the whole process group.
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
    // The process id keeps fuzzers that run side by side out of each other's folders.
    const fs::path f = base / (kFolderPrefix + std::to_string(::getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// Returns the whole content of each file under "corrupt", in no particular order. A folder that
// does not exist gives an empty list, which is the usual case for a document that needed no
// repair.
std::vector<std::string> KeptAside() {
  std::vector<std::string> copies;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(DataFolder() / "corrupt", ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    copies.push_back(s.str());
  }
  return copies;
}

// Every read the game makes of the document under `key`; returns a summary to compare runs with.
std::string ReadKey(std::string_view key) {
  std::string summary;
  if (key == Repository::KEY_CHARACTOR) {
    auto charactors = Repository::GetCharactors();
    MustRead(key, "GetCharactors", charactors);
    for (const auto& c : *charactors) summary += c->id + ",";
    MustRead(key, "GetCharactor", Repository::GetCharactor(kSomeId));
    auto sorted = Repository::GetCharactorsSortedRate();
    MustRead(key, "GetCharactorsSortedRate", sorted);
    // Sorting by rating may reorder the characters but must not drop one, for example one that has
    // no rating.
    if (sorted->size() != charactors->size()) Broken(key, "the sorted list lost characters");
  } else if (key == Repository::KEY_RATE) {
    auto rates = Repository::GetRates();
    MustRead(key, "GetRates", rates);
    for (const auto& r : *rates) summary += r.id + "=" + std::to_string(r.rate) + ",";
    MustRead(key, "GetRate", Repository::GetRate(kSomeId));
  } else if (key == Repository::KEY_CHARACTOR_ISONLIECHALLANGER) {
    auto challangers = Repository::GetChallangerIds();
    MustRead(key, "GetChallangerIds", challangers);
    for (const auto& id : *challangers) summary += id + ",";
  } else if (key == Repository::KEY_CHARARELEASED) {
    auto released = Repository::GetCharaReleased();
    MustRead(key, "GetCharaReleased", released);
    summary += std::to_string(released->list.size());
  } else {
    UserInfo::Forget();
    auto profile = UserInfo::TryInstance();
    MustRead(key, "UserInfo::TryInstance", profile);
    summary += (*profile)->ToJson();
  }
  return summary;
}

// Takes one document through its life: store the text, read it, check what the repair did, read
// again, write, and read once more. The steps build on each other, since the second read is
// compared with the summary, the stored text and the copies left by the first. A broken promise
// ends the process through Broken.
void CheckKey(std::string_view key, std::string_view text) {
  // Copies left by the previous key or input would otherwise count as copies of this one.
  fs::remove_all(DataFolder() / "corrupt");
  auto prefs = std::make_shared<doodle::platform::MemoryPreferenceStore>();
  if (!prefs->Set(key, text)) Broken(key, "the memory store refused the text");
  Repository::Install({prefs, std::make_shared<doodle::engine::TestClock>(), DataFolder(), nullptr});

  const std::string first = ReadKey(key);
  auto stored = prefs->Get(key);
  MustRead(key, "Get", stored);
  const bool isJson = doodle::platform::JsonDocument::Parse(text).ok();
  if (!isJson && *stored) Broken(key, "text that is not JSON is still stored");
  // A document that is gone counts as changed, and so does one that differs by a single byte, even
  // if it was valid JSON before.
  const bool changed = !*stored || **stored != text;
  if (changed) {
    bool kept = false;
    // The copy must match the input byte for byte; other files beside it do no harm.
    for (const auto& copy : KeptAside()) kept = kept || copy == text;
    if (!kept) Broken(key, "the document was changed without keeping the original aside");
  }

  // What the repair left behind is clean: reading again changes nothing and keeps nothing new.
  const size_t copies = KeptAside().size();
  if (ReadKey(key) != first) Broken(key, "a second read gives other values");
  auto again = prefs->Get(key);
  MustRead(key, "Get", again);
  if (*again != *stored) Broken(key, "a second read changed the stored document again");
  if (KeptAside().size() != copies) Broken(key, "a second read kept another copy aside");

  // The next write rebuilds the document, and it reads back clean.
  Status written;
  if (key == Repository::KEY_CHARACTOR) {
    // Only the id is set. The removal has to succeed whether or not the stored list holds that
    // character.
    auto gone = std::make_shared<doodle::core::Charactor>();
    gone->id = kSomeId;
    written = Repository::RemoveCharactor(gone);
  } else if (key == Repository::KEY_RATE) {
    auto rate = Repository::NewRate(kSomeId, 1612);
    MustRead(key, "NewRate", rate);
    written = Repository::MergeRate(*rate);
    // The rating must come back as the 1612 merged above, even if the fuzzed text already held
    // another rating for this id.
    if (written && *Repository::GetRate(kSomeId) != 1612) Broken(key, "the merged rating does not read back");
  } else if (key == Repository::KEY_CHARACTOR_ISONLIECHALLANGER) {
    written = Repository::AddChallanger(kSomeId);
  } else if (key == Repository::KEY_CHARARELEASED) {
    auto released = Repository::GetCharaReleased();
    MustRead(key, "GetCharaReleased", released);
    doodle::store::CharaStatusReleased one = released->GetOne(kSomeId);
    one.rareReleased = true;
    released->MergeOne(one);
    written = Repository::MergeCharaReleased(*released);
  } else {
    written = UserInfo::Save();
  }
  if (!written) Broken(key, "the next write failed: " + written.message());
  auto rebuilt = prefs->Get(key);
  MustRead(key, "Get", rebuilt);
  // An absent document is accepted here; only one that is stored has to parse.
  if (*rebuilt && !doodle::platform::JsonDocument::Parse(**rebuilt)) Broken(key, "the rebuilt document is not JSON");
  // Copies from the first repair are still in the folder, so the count is compared with this one
  // and not with zero.
  const size_t before = KeptAside().size();
  (void)ReadKey(key);
  if (KeptAside().size() != before) Broken(key, "the rebuilt document was found damaged");
  // Ends what Install began, before the next key installs its own store.
  Repository::Uninstall();
}

}  // namespace

// libFuzzer calls this once before the first input, so the folder is swept and created outside the
// timed runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  doodle::engine::Log::SetSink([](doodle::engine::LogLevel, std::string_view) {});
  (void)DataFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* key : kKeys) CheckKey(key, text);
  return 0;
}
