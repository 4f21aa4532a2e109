/*
 * Reads and writes JSON documents held as text in a preference store. A text that does not parse
 * is first copied to a file in the corrupt folder, and only then removed or replaced by a repaired
 * version. If the copy fails, the stored text stays and the caller gets an error, so damage is
 * never mistaken for an absent document.
 */
#include "store/DocumentStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "engine/Log.h"
#include "platform/Ticks.h"
#include "store/JsonFields.h"

namespace doodle::store {
namespace {

// Bounds the search for a free name among copies with the same key and stamp.
constexpr int kMaxCopiesPerSecond = 1000;

// Keys are ours, but a file name must never carry a separator or dot-dot whatever the key says.
std::string FileSafe(std::string_view key) {
  // Works byte by byte, so "a/b.." becomes "a_b__" and a three-byte UTF-8 letter becomes three
  // underscores. Different keys can end up with the same name; WriteCopy's numbering keeps their
  // files apart.
  std::string name;
  for (char c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    name += plain ? c : '_';
  }
  return name.empty() ? "_" : name.substr(0, 64);
}

// write may take only part of the text, so the loop goes on with the rest. Success is reported
// only after fsync, because the stored original is dropped on the strength of it.
Status WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    text.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0) return Error{std::strerror(errno)};
  return {};
}

// Syncing the folder makes the new file's directory entry durable as well. Best effort: a failure
// here is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

DocumentStore::DocumentStore(platform::PreferenceStore& store, const engine::Clock& clock,
                             const std::filesystem::path& dataFolder)
    : store_(store), clock_(clock), dataFolder_(dataFolder) {}

// An empty optional means absent, or damaged and now kept aside. An error means the store failed
// or the damaged text could not be moved away.
Result<std::optional<DocumentStore::Stored>> DocumentStore::Read(std::string_view key) {
  auto text = store_.Get(key);
  if (!text) return text.error();
  if (!*text) return std::optional<Stored>{};
  auto document = platform::JsonDocument::ParseOwned(std::move(**text));
  if (document) return std::optional<Stored>{Stored{std::move(*document)}};

  // The in-place parse consumed the text: read it again, so the copy kept aside is the stored one.
  auto original = store_.Get(key);
  if (!original) return original.error();
  if (!*original) return std::optional<Stored>{};
  // Parses once more because the second read may return a different, good text if the key was
  // written in between.
  if (auto again = platform::JsonDocument::Parse(**original)) return std::optional<Stored>{Stored{std::move(*again)}};
  if (Status s = KeepAside(key, **original, document.message(), nullptr); !s) return s.error();
  return std::optional<Stored>{};
}

// The text is not parsed here, so malformed JSON is noticed only at the next Read.
Status DocumentStore::Write(std::string_view key, std::string_view text) { return store_.Set(key, text); }

Status DocumentStore::KeepAside(std::string_view key, std::string_view text, std::string_view reason,
                                const std::string* repaired) {
  // Once a copy of this very text failed, every read would try again and log again: say so once.
  static std::mutex failedMutex;
  // Shared by all stores in the process and never emptied, so a failed copy is tried again only
  // after a restart.
  static std::set<std::string> failed;
  // The folder is part of the key because the set is shared. The zero bytes keep the parts from
  // running together, and hash plus length stand in for the text, so changed text gets a new
  // attempt.
  const std::string attempt = dataFolder_.string() + '\0' + std::string(key) + '\0' +
                              std::to_string(std::hash<std::string_view>{}(text)) + '\0' + std::to_string(text.size());
  {
    std::lock_guard lock(failedMutex);
    if (failed.count(attempt))
      return Error{Quoted(key) + " is damaged (" + std::string(reason) + ") and could not be kept aside earlier"};
  }
  auto copy = WriteCopy(key, text);
  if (!copy) {
    std::lock_guard lock(failedMutex);
    failed.insert(attempt);
    engine::Log::Error("store: \"" + std::string(key) + "\" is damaged (" + std::string(reason) +
                       ") and could not be kept aside: " + copy.message() + "; left as it is");
    return Error{Quoted(key) + " is damaged (" + std::string(reason) +
                 ") and could not be kept aside: " + copy.message()};
  }
  engine::Log::Warning("store: \"" + std::string(key) + "\" is damaged (" + std::string(reason) + "); kept aside as " +
                       copy->string() + (repaired ? ", the readable part stays" : ", reading it as absent"));
  // Reached only once the copy is on disk; doing this earlier could lose the only copy.
  return repaired ? store_.Set(key, *repaired) : store_.Remove(key);
}

Status DocumentStore::KeepAsideStored(std::string_view key, std::string_view reason, const std::string* repaired) {
  auto original = store_.Get(key);
  if (!original) return original.error();
  // Nothing stored means nothing to keep, which counts as success.
  if (!*original) return {};
  return KeepAside(key, **original, reason, repaired);
}

Result<std::filesystem::path> DocumentStore::WriteCopy(std::string_view key, std::string_view text) {
  // Fails instead of skipping the copy, so the caller leaves the stored text alone.
  if (dataFolder_.empty()) return Error{"no data folder was given for corrupt copies"};
  const std::filesystem::path folder = dataFolder_ / kCorruptFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create " + folder.string() + ": " + ec.message()};

  const std::string base = FileSafe(key) + "-" + platform::FormatFileStamp(clock_.NowTicks());
  // The first copy has no number, the next ends in "-1", and the last one tried ends in "-999".
  for (int n = 0; n < kMaxCopiesPerSecond; ++n) {
    const std::filesystem::path path = folder / (n == 0 ? base + ".json" : base + "-" + std::to_string(n) + ".json");
    // O_EXCL: an older copy with the same stamp is never replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Only a taken name moves on to the next number; other errors would repeat, so they end the
    // search.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Error{"cannot create " + path.string() + ": " + std::strerror(errno)};
    Status written = WriteAll(fd, text);
    ::close(fd);
    if (!written) {
      // A partial copy (a full disk) would pass for the kept text: it goes, the stored text stays.
      std::filesystem::remove(path, ec);
      return Error{"cannot write " + path.string() + ": " + written.message()};
    }
    SyncFolder(folder);
    return path;
  }
  return Error{"too many corrupt copies named " + base + " in " + folder.string()};
}

}  // namespace doodle::store
