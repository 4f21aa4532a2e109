#include "platform/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "platform/Json.h"

namespace doodle::platform {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// Resets a statement on every exit path so the next call starts clean and no read lock lingers.
class StatementScope {
 public:
  explicit StatementScope(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementScope() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  sqlite3_stmt* statement_;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // A null pointer would bind SQL NULL; an empty text must stay an empty text.
  return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Steps a statement that returns no rows, binding the given texts from ?1 on.
bool Run(sqlite3_stmt* statement, std::initializer_list<std::string_view> texts) {
  StatementScope scope(statement);
  int index = 1;
  for (std::string_view text : texts)
    if (BindText(statement, index++, text) != SQLITE_OK) return false;
  return sqlite3_step(statement) == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

uint32_t BigEndian(const unsigned char* bytes, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) value = value << 8 | bytes[i];
  return value;
}

// With `whole`, the file must also hold every page its header counts: nothing else (no WAL) holds
// the rest.
Status CheckHeader(const std::filesystem::path& file, bool whole) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size == 0) return {};  // absent or empty: a new store
  constexpr std::string_view kMagic("SQLite format 3\0", 16);
  constexpr uintmax_t kHeaderBytes = 100;
  unsigned char head[kHeaderBytes] = {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n < static_cast<ssize_t>(kMagic.size()) ||
      std::string_view(reinterpret_cast<const char*>(head), kMagic.size()) != kMagic)
    return Error{"file is not a database"};
  if (size < kHeaderBytes)
    return Error{"the file is damaged: " + std::to_string(size) + " bytes, shorter than its header"};
  if (!whole) return {};
  const uint32_t pageSize = BigEndian(head + 16, 2) == 1 ? 65536 : BigEndian(head + 16, 2);
  const uint32_t pages = BigEndian(head + 28, 4);
  // The page count is only current when the change counter matches the one it was written with.
  const bool countValid = pages != 0 && BigEndian(head + 92, 4) == BigEndian(head + 24, 4);
  if (countValid && size < uintmax_t{pages} * pageSize)
    return Error{"the file is damaged: " + std::to_string(size) + " bytes, shorter than its " + std::to_string(pages) +
                 " pages"};
  return {};
}

bool IsDamage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Status LockFolder(const std::filesystem::path& folder, int& fd) {
  const std::string lockPath = (folder / SqlitePreferenceStore::kLockFile).string();
  fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot open " + lockPath + ": " + std::strerror(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return Error{"another Doodle Brawl is using " + folder.string()};
    return Error{"cannot lock " + lockPath + ": " + std::strerror(errno)};
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<SqlitePreferenceStore>> SqlitePreferenceStore::Open(const std::filesystem::path& folder,
                                                                           bool* damaged) {
  if (damaged) *damaged = false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error{"cannot create the data folder " + folder.string() + ": " + ec.message()};

  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore());
  store->folder_ = folder;

  if (Status locked = LockFolder(folder, store->lockFd_); !locked) return locked.error();

  const std::string dbPath = (folder / kDatabaseFile).string();
  // A WAL holds what the file does not have yet, so with one the header says too little.
  const bool hasWal = std::filesystem::exists(dbPath + "-wal", ec) || ec;
  const bool cleanlyClosed = std::filesystem::remove(folder / kClosedFile, ec) && !hasWal;
  // Text that is plainly no database is refused before SQLite opens it, which could reset the WAL
  // beside it.
  if (Status header = CheckHeader(folder / kDatabaseFile, !hasWal); !header) {
    if (damaged) *damaged = true;
    return Error{dbPath + ": " + header.message()};
  }
  if (sqlite3_open_v2(dbPath.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    return store->SqlError("cannot open " + dbPath);
  }
  sqlite3_extended_result_codes(store->db_, 1);
  sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  Status s = store->Prepare();
  if (s && !cleanlyClosed) s = store->Check();
  if (!s) {
    if (damaged)
      *damaged = IsDamage(sqlite3_extended_errcode(store->db_)) || s.message().find("damaged") != std::string::npos;
    return Error{dbPath + ": " + s.message()};
  }
  store->opened_ = true;
  return store;
}

// quick_check reads every page once: tens of milliseconds for a large store.
Status SqlitePreferenceStore::Check() {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK)
    return SqlError("cannot check the file");
  const int rc = sqlite3_step(check);
  const std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return SqlError("cannot check the file");
  if (verdict != "ok") return Error{"the file is damaged: " + verdict};
  return {};
}

Result<std::filesystem::path> SqlitePreferenceStore::KeepAside(const std::filesystem::path& folder,
                                                               std::string_view stamp) {
  int lockFd = -1;
  Status locked = LockFolder(folder, lockFd);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);
    }
  } unlock{lockFd};
  if (!locked) return locked.error();
  const std::filesystem::path corrupt = folder / "corrupt";
  std::error_code ec;
  std::filesystem::create_directories(corrupt, ec);
  if (ec) return Error{"cannot create " + corrupt.string() + ": " + ec.message()};
  for (int n = 0; n < 1000; ++n) {
    const std::string base = "prefs-" + std::string(stamp) + (n == 0 ? "" : "-" + std::to_string(n)) + ".sqlite3";
    const std::filesystem::path target = corrupt / base;
    if (std::filesystem::exists(target, ec) || std::filesystem::exists(corrupt / (base + "-wal"), ec)) continue;
    // The WAL first: a database moved without its WAL would lose what the WAL still holds.
    for (const char* suffix : {"-wal", "-shm", ""}) {
      const std::filesystem::path from = folder / (std::string(kDatabaseFile) + suffix);
      if (!std::filesystem::exists(from, ec)) continue;
      std::filesystem::rename(from, corrupt / (base + suffix), ec);
      if (ec) return Error{"cannot move " + from.string() + " to " + corrupt.string() + ": " + ec.message()};
    }
    const int dir = ::open(corrupt.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return target;
  }
  return Error{"too many kept-aside databases named prefs-" + std::string(stamp) + " in " + corrupt.string()};
}

Status SqlitePreferenceStore::Prepare() {
  // The folder lock keeps every other process out, so the connection keeps its file locks from
  // its first read on and the WAL index lives in its own memory: no locking calls per read.
  if (sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return SqlError("cannot lock the file");
  // journal_mode answers with the mode it got; anything but "wal" means the file refused it.
  sqlite3_stmt* mode = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) != SQLITE_OK)
    return SqlError("cannot set WAL journal");
  const bool stepped = sqlite3_step(mode) == SQLITE_ROW;
  const std::string got = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)) : "";
  sqlite3_finalize(mode);
  if (got != "wal") return stepped ? Error{"journal mode is " + got + ", WAL refused"} : SqlError("not a database");

  const char* setup =
      "PRAGMA synchronous=FULL;"
      // Reads of the character rows straight from the mapped file, not one read() per page.
      "PRAGMA mmap_size=1073741824;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS lists(key TEXT PRIMARY KEY NOT NULL, prefix TEXT NOT NULL, suffix TEXT NOT NULL);"
      // seq is the rowid: a new or replaced entry takes the next one, so it reads back last.
      "CREATE TABLE IF NOT EXISTS list_entries(seq INTEGER PRIMARY KEY, key TEXT NOT NULL, id TEXT NOT NULL,"
      " value TEXT NOT NULL);"
      "CREATE UNIQUE INDEX IF NOT EXISTS list_entries_by_id ON list_entries(key, id);"
      "CREATE INDEX IF NOT EXISTS list_entries_in_order ON list_entries(key, seq);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return SqlError("cannot create the table");

  struct {
    const char* sql;
    sqlite3_stmt** statement;
  } statements[] = {
      {"SELECT value FROM prefs WHERE key = ?1", &get_},
      {"INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", &set_},
      {"DELETE FROM prefs WHERE key = ?1", &remove_},
      {"SELECT key FROM prefs UNION SELECT key FROM lists ORDER BY 1", &keys_},
      {"SELECT prefix, suffix FROM lists WHERE key = ?1", &listShape_},
      {"SELECT id, value FROM list_entries INDEXED BY list_entries_in_order WHERE key = ?1 ORDER BY seq",
       &listEntries_},
      {"INSERT INTO lists(key, prefix, suffix) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO NOTHING", &listEnsure_},
      {"DELETE FROM lists WHERE key = ?1", &listDrop_},
      {"DELETE FROM list_entries WHERE key = ?1", &listDropEntries_},
      {"DELETE FROM list_entries WHERE key = ?1 AND id = ?2", &entryRemove_},
      {"INSERT INTO list_entries(key, id, value) VALUES(?1, ?2, ?3)", &entryAdd_},
      // The narrower index: a large list is counted at every start.
      {"SELECT count(*) FROM list_entries INDEXED BY list_entries_in_order WHERE key = ?1", &entryCount_},
      // The offset steps through the index alone; only the chosen row is read.
      {"SELECT id, value FROM list_entries WHERE seq = (SELECT seq FROM list_entries INDEXED BY list_entries_in_order"
       " WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2)",
       &entryAt_},
      // Stops after `limit` rows: the title only asks whether there are a few.
      {"SELECT count(*) FROM (SELECT 1 FROM list_entries INDEXED BY list_entries_in_order WHERE key = ?1 LIMIT ?2)",
       &entryCountUpTo_},
      // Each a single seek to one end of the key's part of the index.
      {"SELECT (SELECT min(seq) FROM list_entries INDEXED BY list_entries_in_order WHERE key = ?1),"
       " (SELECT max(seq) FROM list_entries INDEXED BY list_entries_in_order WHERE key = ?1)",
       &entrySeqs_},
      {"SELECT id, value FROM list_entries WHERE seq = ?2 AND key = ?1", &entryBySeq_},
      {"BEGIN IMMEDIATE", &begin_},
      {"COMMIT", &commit_},
      {"ROLLBACK", &rollback_},
  };
  for (auto& s : statements)
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr) != SQLITE_OK)
      return SqlError("cannot prepare a statement");
  return {};
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  // Everything handed over lands before the connection closes.
  {
    std::lock_guard lock(pendingMutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  for (sqlite3_stmt* statement :
       {get_, set_, remove_, keys_, listShape_, listEntries_, listEnsure_, listDrop_, listDropEntries_, entryRemove_,
        entryAdd_, entryCount_, entryAt_, entryCountUpTo_, entrySeqs_, entryBySeq_, begin_, commit_, rollback_})
    sqlite3_finalize(statement);
  // The marker goes only after the file is closed whole; any other end leaves the next open to check.
  if (db_ && sqlite3_close(db_) == SQLITE_OK && opened_) {
    const int marker = ::open((folder_ / kClosedFile).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) ::close(marker);
  }
  // Closing the descriptor releases the lock; the file stays for the next start.
  if (lockFd_ >= 0) ::close(lockFd_);
}

Error SqlitePreferenceStore::SqlError(std::string_view what) const {
  return Error{std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory")};
}

Result<std::optional<std::string>> SqlitePreferenceStore::Get(std::string_view key) {
  WaitFor(key);
  std::lock_guard lock(mutex_);
  StatementScope scope(get_);
  if (BindText(get_, 1, key) != SQLITE_OK) return SqlError("cannot read \"" + std::string(key) + "\"");
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return GetJoinedList(key);
  if (rc != SQLITE_ROW) return SqlError("cannot read \"" + std::string(key) + "\"");
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
  const auto bytes = static_cast<size_t>(sqlite3_column_bytes(get_, 0));
  // Room for the in-place JSON parser past the end, so the document is not copied again.
  std::optional<std::string> value(std::in_place);
  value->reserve(bytes + JsonDocument::kParsePadding);
  if (text) value->assign(text, bytes);
  return value;
}

Status SqlitePreferenceStore::Set(std::string_view key, std::string_view text) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  const std::string what = "cannot write \"" + std::string(key) + "\"";
  auto isList = IsList(key);
  if (!isList) return isList.error();
  Changed(key);
  // The common case, a plain document replaced, stays one statement.
  if (!*isList) return Run(set_, {key, text}) ? Status{} : SqlError(what);
  return InTransaction(what, [&]() -> Status {
    if (Status s = ClearKey(key, what); !s) return s;
    return Run(set_, {key, text}) ? Status{} : SqlError(what);
  });
}

Status SqlitePreferenceStore::Remove(std::string_view key) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  const std::string what = "cannot remove \"" + std::string(key) + "\"";
  Changed(key);
  return InTransaction(what, [&] { return ClearKey(key, what); });
}

uint64_t SqlitePreferenceStore::Revision(std::string_view key) {
  // Not the connection's lock: a cached reader asks on every read, also while the writer commits.
  std::lock_guard lock(revisionMutex_);
  auto it = revisions_.find(key);
  return it == revisions_.end() ? 0 : it->second;
}

void SqlitePreferenceStore::Changed(std::string_view key) {
  std::lock_guard lock(revisionMutex_);
  auto it = revisions_.find(key);
  if (it == revisions_.end()) it = revisions_.emplace(std::string(key), 0).first;
  ++it->second;
}

template <class Body>
Status SqlitePreferenceStore::InTransaction(std::string_view what, Body body) {
  if (!Run(begin_, {})) return SqlError(what);
  Status s = body();
  if (s && Run(commit_, {})) return {};
  if (s) s = SqlError(what);
  // A failed COMMIT may already have rolled back; a second ROLLBACK then fails harmlessly.
  Run(rollback_, {});
  return s;
}

Status SqlitePreferenceStore::ClearKey(std::string_view key, std::string_view what) {
  if (!Run(remove_, {key}) || !Run(listDrop_, {key}) || !Run(listDropEntries_, {key})) return SqlError(what);
  return {};
}

Status SqlitePreferenceStore::EnsureList(std::string_view key, ListShape shape, std::string_view what) {
  if (!Run(remove_, {key}) || !Run(listEnsure_, {key, shape.prefix, shape.suffix})) return SqlError(what);
  return {};
}

Result<bool> SqlitePreferenceStore::IsList(std::string_view key) {
  StatementScope scope(listShape_);
  if (BindText(listShape_, 1, key) != SQLITE_OK) return SqlError("cannot read \"" + std::string(key) + "\"");
  const int rc = sqlite3_step(listShape_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlError("cannot read \"" + std::string(key) + "\"");
  return rc == SQLITE_ROW;
}

Result<std::optional<std::string>> SqlitePreferenceStore::GetJoinedList(std::string_view key) {
  const std::string what = "cannot read \"" + std::string(key) + "\"";
  std::string prefix, suffix;
  {
    StatementScope scope(listShape_);
    if (BindText(listShape_, 1, key) != SQLITE_OK) return SqlError(what);
    const int rc = sqlite3_step(listShape_);
    if (rc == SQLITE_DONE) return std::optional<std::string>{};
    if (rc != SQLITE_ROW) return SqlError(what);
    prefix = ColumnText(listShape_, 0);
    suffix = ColumnText(listShape_, 1);
  }
  // Each row is copied once into a text sized for the whole document (and an in-place parse).
  std::vector<std::string> rows;
  size_t bytes = prefix.size() + suffix.size() + JsonDocument::kParsePadding;
  {
    StatementScope scope(listEntries_);
    if (BindText(listEntries_, 1, key) != SQLITE_OK) return SqlError(what);
    int rc;
    while ((rc = sqlite3_step(listEntries_)) == SQLITE_ROW) {
      rows.push_back(ColumnText(listEntries_, 1));
      bytes += rows.back().size() + 1;
    }
    if (rc != SQLITE_DONE) return SqlError(what);
  }
  std::optional<std::string> text(std::in_place);
  text->reserve(bytes);
  *text += prefix;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) *text += ',';
    *text += rows[i];
  }
  *text += suffix;
  return text;
}

Result<bool> SqlitePreferenceStore::HoldsList(std::string_view key) {
  WaitFor(key);
  std::lock_guard lock(mutex_);
  return IsList(key);
}

Result<std::optional<std::vector<ListEntry>>> SqlitePreferenceStore::GetList(std::string_view key) {
  WaitFor(key);
  std::lock_guard lock(mutex_);
  const std::string what = "cannot read \"" + std::string(key) + "\"";
  auto isList = IsList(key);
  if (!isList) return isList.error();
  if (!*isList) return std::optional<std::vector<ListEntry>>{};
  std::optional<std::vector<ListEntry>> entries(std::in_place);
  StatementScope scope(listEntries_);
  if (BindText(listEntries_, 1, key) != SQLITE_OK) return SqlError(what);
  int rc;
  while ((rc = sqlite3_step(listEntries_)) == SQLITE_ROW) {
    ListEntry& entry = entries->emplace_back();
    entry.id = ColumnText(listEntries_, 0);
    // Room for an in-place JSON parse of the entry without copying it again.
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(listEntries_, 1));
    const auto bytes = static_cast<size_t>(sqlite3_column_bytes(listEntries_, 1));
    entry.text.reserve(bytes + JsonDocument::kParsePadding);
    if (value) entry.text.assign(value, bytes);
  }
  if (rc != SQLITE_DONE) return SqlError(what);
  return entries;
}

Status SqlitePreferenceStore::VisitList(std::string_view key, const EntryVisitor& each) {
  WaitFor(key);
  std::lock_guard lock(mutex_);
  const std::string what = "cannot read \"" + std::string(key) + "\"";
  StatementScope scope(listEntries_);
  if (BindText(listEntries_, 1, key) != SQLITE_OK) return SqlError(what);
  int rc;
  while ((rc = sqlite3_step(listEntries_)) == SQLITE_ROW) {
    // Blobs: the bytes as stored, straight from the mapped page when the row fits on one.
    const auto* id = static_cast<const char*>(sqlite3_column_blob(listEntries_, 0));
    const auto idBytes = static_cast<size_t>(sqlite3_column_bytes(listEntries_, 0));
    const auto* text = static_cast<const char*>(sqlite3_column_blob(listEntries_, 1));
    const auto textBytes = static_cast<size_t>(sqlite3_column_bytes(listEntries_, 1));
    if (!each({id ? id : "", idBytes}, {text ? text : "", textBytes})) return {};
  }
  if (rc != SQLITE_DONE) return SqlError(what);
  return {};
}

Status SqlitePreferenceStore::SetList(std::string_view key, ListShape shape, const std::vector<ListEntry>& entries) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  const std::string what = "cannot write \"" + std::string(key) + "\"";
  Changed(key);
  return InTransaction(what, [&]() -> Status {
    if (Status s = ClearKey(key, what); !s) return s;
    if (Status s = EnsureList(key, shape, what); !s) return s;
    for (const ListEntry& e : entries) {
      // An id twice would break the unique index: the later entry wins, as a merge would have it.
      if (!Run(entryRemove_, {key, e.id}) || !Run(entryAdd_, {key, e.id, e.text})) return SqlError(what);
    }
    return {};
  });
}

Status SqlitePreferenceStore::SetListEntry(std::string_view key, ListShape shape, const ListEntry& entry) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  const std::string what = "cannot write \"" + std::string(key) + "\" entry " + entry.id;
  Changed(key);
  return InTransaction(what, [&]() -> Status {
    if (Status s = EnsureList(key, shape, what); !s) return s;
    if (!Run(entryRemove_, {key, entry.id}) || !Run(entryAdd_, {key, entry.id, entry.text})) return SqlError(what);
    return {};
  });
}

namespace {

std::string WritesWhat(const std::vector<ListWrite>& writes) {
  std::string what = "cannot write";
  for (const ListWrite& w : writes) what += " \"" + std::string(w.key) + "\" entry " + w.entry.id;
  return what;
}

}  // namespace

Status SqlitePreferenceStore::WriteEntries(const std::vector<ListWrite>& writes, std::string_view what) {
  return InTransaction(what, [&]() -> Status {
    for (const ListWrite& w : writes) {
      if (Status s = EnsureList(w.key, w.shape, what); !s) return s;
      if (!Run(entryRemove_, {w.key, w.entry.id}) || !Run(entryAdd_, {w.key, w.entry.id, w.entry.text}))
        return SqlError(what);
    }
    return {};
  });
}

Status SqlitePreferenceStore::SetListEntries(const std::vector<ListWrite>& writes) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  for (const ListWrite& w : writes) Changed(w.key);
  return WriteEntries(writes, WritesWhat(writes));
}

void SqlitePreferenceStore::SetListEntriesLater(std::vector<ListWrite> writes, WriteDone done) {
  LaterWrite later;
  later.done = std::move(done);
  for (ListWrite& w : writes) {
    Changed(w.key);
    later.writes.push_back(
        {std::string(w.key), std::string(w.shape.prefix), std::string(w.shape.suffix), std::move(w.entry)});
  }
  {
    std::lock_guard lock(pendingMutex_);
    for (const OwnedWrite& w : later.writes) ++pendingKeys_[w.key];
    ++pending_;
    queue_.push_back(std::move(later));
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
  }
  wake_.notify_one();
}

void SqlitePreferenceStore::WriterLoop() {
  while (true) {
    LaterWrite later;
    {
      std::unique_lock lock(pendingMutex_);
      wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      later = std::move(queue_.front());
      queue_.pop_front();
    }
    std::vector<ListWrite> writes;
    writes.reserve(later.writes.size());
    for (OwnedWrite& w : later.writes) writes.push_back({w.key, {w.prefix, w.suffix}, std::move(w.entry)});
    Status s;
    {
      std::lock_guard lock(mutex_);
      s = WriteEntries(writes, WritesWhat(writes));
    }
    // A reader's parsed copy holds the write that failed: it must read the disk again.
    if (!s)
      for (const OwnedWrite& w : later.writes) Changed(w.key);
    if (later.done) later.done(std::move(s));
    {
      std::lock_guard lock(pendingMutex_);
      for (const OwnedWrite& w : later.writes) {
        auto it = pendingKeys_.find(w.key);
        if (--it->second == 0) pendingKeys_.erase(it);
      }
      --pending_;
    }
    landed_.notify_all();
  }
}

void SqlitePreferenceStore::WaitFor(std::string_view key) {
  std::unique_lock lock(pendingMutex_);
  landed_.wait(lock, [&] { return pendingKeys_.find(key) == pendingKeys_.end(); });
}

void SqlitePreferenceStore::WaitForAll() {
  std::unique_lock lock(pendingMutex_);
  landed_.wait(lock, [&] { return pending_ == 0; });
}

void SqlitePreferenceStore::Flush() { WaitForAll(); }

Status SqlitePreferenceStore::RemoveListEntry(std::string_view key, ListShape shape, std::string_view id) {
  WaitForAll();
  std::lock_guard lock(mutex_);
  const std::string what = "cannot remove \"" + std::string(key) + "\" entry " + std::string(id);
  Changed(key);
  return InTransaction(what, [&]() -> Status {
    if (Status s = EnsureList(key, shape, what); !s) return s;
    return Run(entryRemove_, {key, id}) ? Status{} : SqlError(what);
  });
}

Result<size_t> SqlitePreferenceStore::ListSize(std::string_view key) {
  WaitFor(key);
  // Counted again only after a change through this object (the folder lock keeps others out).
  const uint64_t revision = Revision(key);
  std::lock_guard lock(mutex_);
  if (auto it = counts_.find(key); it != counts_.end() && it->second.first == revision) return it->second.second;
  StatementScope scope(entryCount_);
  if (BindText(entryCount_, 1, key) != SQLITE_OK || sqlite3_step(entryCount_) != SQLITE_ROW)
    return SqlError("cannot count \"" + std::string(key) + "\"");
  const auto count = static_cast<size_t>(sqlite3_column_int64(entryCount_, 0));
  counts_.insert_or_assign(std::string(key), std::pair{revision, count});
  return count;
}

Result<std::optional<ListEntry>> SqlitePreferenceStore::ListEntryAt(std::string_view key, size_t index) {
  WaitFor(key);
  std::lock_guard lock(mutex_);
  const std::string what = "cannot read \"" + std::string(key) + "\" entry " + std::to_string(index);
  StatementScope scope(entryAt_);
  if (BindText(entryAt_, 1, key) != SQLITE_OK ||
      sqlite3_bind_int64(entryAt_, 2, static_cast<sqlite3_int64>(index)) != SQLITE_OK)
    return SqlError(what);
  const int rc = sqlite3_step(entryAt_);
  if (rc == SQLITE_DONE) return std::optional<ListEntry>{};
  if (rc != SQLITE_ROW) return SqlError(what);
  return std::optional<ListEntry>{ListEntry{ColumnText(entryAt_, 0), ColumnText(entryAt_, 1)}};
}

Result<size_t> SqlitePreferenceStore::ListSizeUpTo(std::string_view key, size_t limit) {
  WaitFor(key);
  const uint64_t revision = Revision(key);
  std::lock_guard lock(mutex_);
  if (auto it = counts_.find(key); it != counts_.end() && it->second.first == revision)
    return std::min(it->second.second, limit);
  const auto bound = static_cast<sqlite3_int64>(std::min<size_t>(limit, std::numeric_limits<sqlite3_int64>::max()));
  StatementScope scope(entryCountUpTo_);
  if (BindText(entryCountUpTo_, 1, key) != SQLITE_OK || sqlite3_bind_int64(entryCountUpTo_, 2, bound) != SQLITE_OK ||
      sqlite3_step(entryCountUpTo_) != SQLITE_ROW)
    return SqlError("cannot count \"" + std::string(key) + "\"");
  const auto count = static_cast<size_t>(sqlite3_column_int64(entryCountUpTo_, 0));
  // Short of the limit, the count is the whole size.
  if (count < limit) counts_.insert_or_assign(std::string(key), std::pair{revision, count});
  return count;
}

Result<std::optional<ListEntry>> SqlitePreferenceStore::RandomListEntry(std::string_view key, const Draw& draw) {
  // A list spread this thin over the rowids gives up drawing and walks its index instead.
  constexpr int kTries = 64;
  WaitFor(key);
  {
    std::lock_guard lock(mutex_);
    const std::string what = "cannot draw from \"" + std::string(key) + "\"";
    sqlite3_int64 first = 0, last = 0;
    {
      StatementScope scope(entrySeqs_);
      if (BindText(entrySeqs_, 1, key) != SQLITE_OK || sqlite3_step(entrySeqs_) != SQLITE_ROW) return SqlError(what);
      if (sqlite3_column_type(entrySeqs_, 0) == SQLITE_NULL) return std::optional<ListEntry>{};
      first = sqlite3_column_int64(entrySeqs_, 0);
      last = sqlite3_column_int64(entrySeqs_, 1);
    }
    // Every list shares the rowids and a replaced entry takes a new one, so the key's range has
    // holes. A drawn rowid that is no entry of the key is drawn again: whichever draw hits, each
    // entry was as likely as any other.
    const uint64_t span = static_cast<uint64_t>(last) - static_cast<uint64_t>(first) + 1;
    if (span <= kMaxDrawBound) {
      for (int attempt = 0; attempt < kTries; ++attempt) {
        const auto seq = static_cast<sqlite3_int64>(static_cast<uint64_t>(first) + draw(static_cast<uint32_t>(span)));
        StatementScope scope(entryBySeq_);
        if (BindText(entryBySeq_, 1, key) != SQLITE_OK || sqlite3_bind_int64(entryBySeq_, 2, seq) != SQLITE_OK)
          return SqlError(what);
        const int rc = sqlite3_step(entryBySeq_);
        if (rc == SQLITE_ROW)
          return std::optional<ListEntry>{ListEntry{ColumnText(entryBySeq_, 0), ColumnText(entryBySeq_, 1)}};
        if (rc != SQLITE_DONE) return SqlError(what);
      }
    }
  }
  // Counting and stepping by position is just as uniform, only slower.
  return PreferenceStore::RandomListEntry(key, draw);
}

Result<std::vector<std::string>> SqlitePreferenceStore::Keys() {
  WaitForAll();
  std::lock_guard lock(mutex_);
  StatementScope scope(keys_);
  std::vector<std::string> keys;
  int rc;
  while ((rc = sqlite3_step(keys_)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(keys_, 0));
    keys.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(keys_, 0)));
  }
  if (rc != SQLITE_DONE) return SqlError("cannot list the keys");
  return keys;
}

}  // namespace doodle::platform
