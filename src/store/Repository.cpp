/*
 * Keeps the player's characters and ratings in the installed local store, behind a parsed cache of
 * both lists. Install publishes the services; after that WithCache runs the list operations under
 * one cache lock, where a list is loaded and then searched, copied or written. Callers work on
 * copies of character records, so their changes reach the cache through a merge. The challenger
 * ids and the released list bypass this cache and go through DocumentStore on each call; bad
 * entries found there are logged and left out, and the original is kept aside.
 */
#include "store/Repository.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/Log.h"
#include "store/DocumentStore.h"
#include "store/RecordLimits.h"
#include "store/RepositoryCharactor.h"
#include "store/StoredList.h"
#include "store/UserInfo.h"

namespace doodle::store {
namespace {

std::mutex gMutex;
// The struct behind this pointer is const and is replaced whole, so a thread holding an older
// pointer goes on with a consistent set while Install or SetRemoteCharactorRemover swaps in a new
// one.
std::shared_ptr<const Repository::Services> gServices;

// A fresh record with the persisted fields of a cached one: callers may change or initialise what
// they are handed without touching the cache (the copy constructor would also decode the picture).
core::CharactorPtr CopyRecord(const core::Charactor& from) {
  // A persisted field added to Charactor has to be added here too: merges into the cache pass
  // through this copy, as do reads by id, so a forgotten field would be lost on the way.
  auto c = std::make_shared<core::Charactor>();
  c->id = from.id;
  c->base64image = from.base64image;
  c->name = from.name;
  c->birthDay = from.birthDay;
  c->maxHitPoint = from.maxHitPoint;
  c->hitPoint = from.hitPoint;
  c->attackPoint = from.attackPoint;
  c->hissatsuAttackPoint = from.hissatsuAttackPoint;
  c->diffencePoint = from.diffencePoint;
  c->maxSpeedPoint = from.maxSpeedPoint;
  c->speedPoint = from.speedPoint;
  c->hissatsuHatsudoRate = from.hissatsuHatsudoRate;
  c->hitRate = from.hitRate;
  c->dodgeRate = from.dodgeRate;
  c->hissatsuwazaColor = from.hissatsuwazaColor;
  c->hissatsuwazaName = from.hissatsuwazaName;
  return c;
}

// One stored row on its own; nullptr when it does not read (the full read then repairs the list).
core::CharactorPtr ReadRow(std::string text) {
  text.reserve(text.size() + platform::JsonDocument::kParsePadding);
  auto doc = platform::JsonDocument::ParseOwned(std::move(text));
  if (!doc) return nullptr;
  auto c = RecordLimits::ReadCharactor(doc->Root());
  return c ? *c : nullptr;
}

// Tells StoredList under which key the characters are kept and how a row is identified, copied,
// written and read. Id returns a view into the record's own string, so it must not outlive the
// record.
struct CharactorList {
  using Value = core::CharactorPtr;
  static constexpr const char* key = Repository::KEY_CHARACTOR;
  static constexpr const char* member = "charactors";
  static constexpr const char* prefix = RepositoryCharactor::kCharactorsPrefix;
  static constexpr const char* suffix = RepositoryCharactor::kCharactorsSuffix;
  static std::string_view Id(const Value& c) { return c->id; }
  static Value Copy(const Value& c) { return CopyRecord(*c); }
  static void Write(const Value& c, platform::JsonWriter& w) { c->WriteJson(w); }
  static Result<Value> ReadOne(const platform::JsonValue& v) { return RecordLimits::ReadCharactor(v); }
  // ReadOne of a stored row. The game wrote it, so it nearly always reads straight from the store's
  // buffer; any other text is parsed in its own copy, which then becomes the picture.
  static Result<Value> ReadText(platform::JsonReader& reader, std::string_view stored) {
    // A text FromWrittenJson does not accept is not an error yet; it goes on to the general parser
    // below. Both routes end in CheckCharactor, so the limits hold whichever one succeeds.
    if (auto written = core::Charactor::FromWrittenJson(stored)) {
      if (Status s = RecordLimits::CheckCharactor(**written); !s) return s.error();
      return std::move(*written);
    }
    std::string text;
    text.reserve(stored.size() + platform::JsonDocument::kParsePadding);
    text.assign(stored);
    auto root = reader.ParseInPlace(text);
    if (!root) return root.error();
    auto c = core::Charactor::FromJson(*root, text);
    if (!c) return c.error();
    if (Status s = RecordLimits::CheckCharactor(**c); !s) return s.error();
    return c;
  }
  static Result<std::vector<Value>> ReadDocument(const platform::JsonValue& root, ReadIssues& issues) {
    auto doc = RepositoryCharactor::FromJson(root, issues);
    if (!doc) return doc.error();
    return std::move(doc->charactors);
  }
};

struct RateList {
  using Value = Rate;
  static constexpr const char* key = Repository::KEY_RATE;
  static constexpr const char* member = "rates";
  static constexpr const char* prefix = RepositoryCharactor::kRatesPrefix;
  static constexpr const char* suffix = RepositoryCharactor::kRatesSuffix;
  static std::string_view Id(const Value& r) { return r.id; }
  static void Write(const Value& r, platform::JsonWriter& w) { r.WriteJson(w); }
  static Result<Value> ReadOne(const platform::JsonValue& v) {
    auto rate = Rate::FromJson(v);
    if (!rate) return rate.error();
    if (Status s = RecordLimits::CheckId(rate->id); !s) return s.error();
    return rate;
  }
  static Result<std::vector<Value>> ReadDocument(const platform::JsonValue& root, ReadIssues& issues) {
    auto doc = RepositoryCharactor::FromJson(root, issues);
    if (!doc) return doc.error();
    return std::move(doc->rates);
  }
};

// The parsed character and rate lists of the installed store; dropped with every Install.
struct LocalCache {
  StoredList<CharactorList> charactors;
  StoredList<RateList> rates;
  // Set by the store's writer when a write these lists already show failed.
  std::shared_ptr<std::atomic<bool>> lostWrite = std::make_shared<std::atomic<bool>>(false);
};
// Recursive, so a body already running in WithCache may call another cached method on the same
// thread without blocking on itself.
std::recursive_mutex gCacheMutex;
std::unique_ptr<LocalCache> gCache;

// Runs `body(store, docs, cache)` with the cache locked and the services installed.
template <class Body>
auto WithCache(Body body) -> decltype(body(std::declval<platform::PreferenceStore&>(), std::declval<DocumentStore&>(),
                                           std::declval<LocalCache&>())) {
  // Installed releases gMutex before the cache lock is taken. The local pointer keeps the services
  // struct alive until the body returns, even if Uninstall runs meanwhile.
  auto services = Repository::Installed();
  if (!services) return services.error();
  std::lock_guard lock(gCacheMutex);
  if (!gCache) gCache = std::make_unique<LocalCache>();
  // exchange reads and clears the flag in one step, so a failure reported at the same moment is
  // not lost. The lists show a record that was not stored, so both are forgotten and have to be
  // loaded again.
  if (gCache->lostWrite->exchange(false)) {
    gCache->charactors.Forget();
    gCache->rates.Forget();
  }
  DocumentStore docs(*(*services)->store, *(*services)->clock, (*services)->dataFolder);
  return body(*(*services)->store, docs, *gCache);
}

void DropCache() {
  std::lock_guard lock(gCacheMutex);
  gCache.reset();
}

DocumentStore Documents(const Repository::Services& s) { return DocumentStore(*s.store, *s.clock, s.dataFolder); }

// Logs what a lenient read left out, then keeps the original aside and stores the readable part.
Status Repair(DocumentStore& docs, std::string_view key, const ReadIssues& issues, const std::string& repaired) {
  for (const auto& issue : issues) engine::Log::Warning("store: \"" + std::string(key) + "\": " + issue);
  const std::string reason = std::to_string(issues.size()) + (issues.size() == 1 ? " bad entry" : " bad entries");
  return docs.KeepAsideStored(key, reason, &repaired);
}

// Reads a document without the cache. A missing key gives an empty document, and so does an
// unreadable one once it is set aside; one with some bad entries gives the readable rest. An Error
// means missing services or a failed store operation.
Result<RepositoryCharactor> ReadRepositoryCharactor(std::string_view key) {
  auto services = Repository::Installed();
  if (!services) return services.error();
  DocumentStore docs = Documents(**services);
  auto stored = docs.Read(key);
  if (!stored) return stored.error();
  if (!*stored) return RepositoryCharactor{};
  ReadIssues issues;
  auto doc = RepositoryCharactor::FromJson((*stored)->document.Root(), issues);
  if (!doc) {
    // If setting the text aside fails, that error is returned: an empty result would let a caller
    // such as AddChallanger write over the only copy.
    if (Status s = docs.KeepAsideStored(key, doc.message(), nullptr); !s) return s.error();
    return RepositoryCharactor{};
  }
  if (!issues.empty()) {
    if (Status s = Repair(docs, key, issues, doc->ToJson()); !s) return s.error();
  }
  return doc;
}

Status WriteRepositoryCharactor(std::string_view key, const RepositoryCharactor& doc) {
  auto services = Repository::Installed();
  if (!services) return services.error();
  return Documents(**services).Write(key, doc.ToJson());
}

}  // namespace

// Has to run before calls that need the store, which otherwise return an Error. It also drops what
// was read from the store before: the parsed lists here and the profile in UserInfo.
void Repository::Install(Services services) {
  {
    std::lock_guard lock(gMutex);
    gServices = std::make_shared<const Services>(std::move(services));
  }
  // Called after gMutex is released. MergeLocked takes gMutex through NewRate while it holds the
  // cache lock, so holding gMutex here and waiting for the cache lock could deadlock.
  DropCache();
  UserInfo::Forget();
}

void Repository::Uninstall() {
  {
    std::lock_guard lock(gMutex);
    gServices.reset();
  }
  DropCache();
  UserInfo::Forget();
}

// Swaps in a changed copy, since readers may hold the current struct. Without installed services
// the remover is dropped silently, and a later Install replaces it with what its own Services
// carry, so call this after Install.
void Repository::SetRemoteCharactorRemover(RemoteCharactorRemover remover) {
  std::lock_guard lock(gMutex);
  if (!gServices) return;
  auto next = std::make_shared<Services>(*gServices);
  next->removeCharactorToRemote = std::move(remover);
  gServices = std::move(next);
}

Result<std::shared_ptr<const Repository::Services>> Repository::Installed() {
  std::lock_guard lock(gMutex);
  if (!gServices || !gServices->store || !gServices->clock)
    return Error{"the local store is not installed: Repository::Install must run at start-up"};
  return gServices;
}

Result<std::vector<core::CharactorPtr>> Repository::GetCharactors() {
  return WithCache([](auto& store, auto& docs, LocalCache& cache) -> Result<std::vector<core::CharactorPtr>> {
    std::vector<core::CharactorPtr> list;
    // Load gets the list to fill as it reads. If that brings as many records as the cache holds,
    // the list is complete; otherwise it is rebuilt from copies. With no characters both sizes are
    // 0.
    if (Status s = cache.charactors.Load(store, docs, &list); !s) return s.error();
    if (list.size() == cache.charactors.values().size()) return list;
    list.clear();
    list.reserve(cache.charactors.values().size());
    for (const auto& c : cache.charactors.values()) list.push_back(CopyRecord(*c));
    return list;
  });
}

Result<core::CharactorPtr> Repository::GetCharactor(std::string_view id) {
  return WithCache([id](auto& store, auto& docs, LocalCache& cache) -> Result<core::CharactorPtr> {
    if (Status s = cache.charactors.Load(store, docs); !s) return s.error();
    const size_t at = cache.charactors.Find(id);
    // An unknown id is a success with a null pointer, so callers must test both the Result and the
    // pointer.
    if (at == cache.charactors.npos) return core::CharactorPtr{};
    return CopyRecord(*cache.charactors.values()[at]);
  });
}

Result<size_t> Repository::CountCharactorsUpTo(size_t limit) {
  return WithCache([limit](auto& store, auto& docs, LocalCache& cache) -> Result<size_t> {
    // Without a fresh cache the store itself can count up to the limit, which spares parsing the
    // list. Its 0 is ambiguous, as the characters may still be plain text, so that case goes on to
    // the full read.
    if (!cache.charactors.Fresh(store)) {
      auto size = store.ListSizeUpTo(KEY_CHARACTOR, limit);
      if (!size) return size.error();
      if (*size > 0) return *size;
    }
    // Not kept as a list (or empty): reading it is cheap, or converts it once.
    if (Status s = cache.charactors.Load(store, docs); !s) return s.error();
    // Ten cached characters and a limit of 3 give min(10, 3) = 3.
    return std::min(cache.charactors.values().size(), limit);
  });
}

Result<core::CharactorPtr> Repository::GetRandomCharactor(const platform::PreferenceStore::Draw& draw) {
  return WithCache([&draw](auto& store, auto& docs, LocalCache& cache) -> Result<core::CharactorPtr> {
    // Without a fresh cache the store draws one row, which spares parsing the whole list. A
    // missing or unreadable row goes on to the full load, where draw may be called a second time.
    if (!cache.charactors.Fresh(store)) {
      auto entry = store.RandomListEntry(KEY_CHARACTOR, draw);
      if (!entry) return entry.error();
      if (*entry)
        if (auto c = ReadRow(std::move((*entry)->text))) return c;
    }
    if (Status s = cache.charactors.Load(store, docs); !s) return s.error();
    const auto& values = cache.charactors.values();
    if (values.empty()) return core::CharactorPtr{};
    // Tested before the cast to uint32_t. The empty list has returned already, so the bound is at
    // least 1, and draw must answer with an index below it.
    if (values.size() > platform::PreferenceStore::kMaxDrawBound) return Error{"too many characters to draw from"};
    return CopyRecord(*values[draw(static_cast<uint32_t>(values.size()))]);
  });
}

// Loading a list is what converts it. After a failure between the two lists this can run again: it
// skips the one already converted and takes up the other.
Status Repository::ConvertToRows() {
  return WithCache([](auto& store, auto& docs, LocalCache& cache) -> Status {
    if (!store.KeepsLists()) return {};
    // A list is converted already; plain text (or nothing) takes the one-time move on its first read.
    auto charactors = store.HoldsList(KEY_CHARACTOR);
    if (!charactors) return charactors.error();
    if (!*charactors)
      if (Status s = cache.charactors.Load(store, docs); !s) return s;
    auto rates = store.HoldsList(KEY_RATE);
    if (!rates) return rates.error();
    if (!*rates)
      if (Status s = cache.rates.Load(store, docs); !s) return s;
    return {};
  });
}

Result<bool> Repository::HasCharactorWithPicture(std::string_view base64image) {
  return WithCache([base64image](auto& store, auto& docs, LocalCache& cache) -> Result<bool> {
    if (Status s = cache.charactors.Load(store, docs); !s) return s.error();
    for (const auto& c : cache.charactors.values())
      if (c->base64image == base64image) return true;
    return false;
  });
}

Status Repository::WarmUp() {
  return WithCache([](auto& store, auto& docs, LocalCache& cache) -> Status {
    if (Status s = cache.charactors.Load(store, docs); !s) return s;
    return cache.rates.Load(store, docs);
  });
}

Result<std::vector<core::CharactorPtr>> Repository::GetCharactorsSortedRate() {
  auto charactors = GetCharactors();
  if (!charactors) return charactors.error();
  auto rateOf = GetRatesById();
  if (!rateOf) return rateOf.error();
  std::vector<std::pair<int32_t, core::CharactorPtr>> keyed;
  keyed.reserve(charactors->size());
  for (auto& c : *charactors) {
    // A character without a rating ranks at DefaultRate; nothing is written for it. The lookup has
    // to come before c is moved into keyed, which leaves c null.
    auto it = rateOf->find(c->id);
    keyed.emplace_back(it == rateOf->end() ? DefaultRate : it->second, std::move(c));
  }
  // stable_sort keeps the stored order among equals: characters A, B, C at 1500, 1700, 1500 come
  // out as B, A, C.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<core::CharactorPtr> sorted;
  sorted.reserve(keyed.size());
  for (auto& [rate, c] : keyed) sorted.push_back(std::move(c));
  return sorted;
}

namespace {

// Caller holds the cache lock; the record is checked already.
Status MergeLocked(platform::PreferenceStore& store, DocumentStore& docs, LocalCache& cache,
                   const core::Charactor& charactor) {
  if (Status s = cache.charactors.Load(store, docs); !s) return s;
  // The cache keeps its own copy: the caller goes on changing the record it merged.
  core::CharactorPtr record = CopyRecord(charactor);
  // A known character keeps its rating: just its own record is written and the merge is done.
  if (cache.charactors.Find(charactor.id) != cache.charactors.npos) return cache.charactors.Put(store, record);
  auto rate = Repository::NewRate(charactor.id, Repository::DefaultRate);
  if (!rate) return rate.error();
  if (Status s = cache.rates.Load(store, docs); !s) return s;
  if (cache.rates.CanWriteEntry(store) && cache.charactors.CanWriteEntry(store)) {
    // A new character and its rating land together: one durable write, and never one without the other.
    if (Status s = store.SetListEntries({cache.charactors.EntryWrite(record), cache.rates.EntryWrite(*rate)}); !s)
      return s;
    // The lists adopt the entries after the store has accepted them; adopting first would show a
    // record that a failed write did not store.
    cache.charactors.Adopt(store, std::move(record));
    cache.rates.Adopt(store, std::move(*rate));
    return {};
  }
  // The character before its rating, so a failure in between never leaves an orphan rating.
  if (Status s = cache.charactors.Put(store, std::move(record)); !s) return s;
  return cache.rates.Put(store, std::move(*rate));
}

}  // namespace

Status Repository::MergeCharactor(const core::CharactorPtr& charactor) {
  if (!charactor) return Error{"MergeCharactor: no character given"};
  // Refused here rather than stored and skipped on every later read.
  if (Status s = RecordLimits::CheckCharactor(*charactor); !s) return s;
  return WithCache([&](auto& store, auto& docs, LocalCache& cache) -> Status {
    return MergeLocked(store, docs, cache, *charactor);
  });
}

// Returns once the write is handed over; its outcome goes to durable on the given queue. An Error
// returned here means that nothing was handed over and durable will not run, so a caller handles
// both channels.
Status Repository::MergeCharactor(const core::CharactorPtr& charactor, std::weak_ptr<engine::MainThreadQueue> queue,
                                  std::function<void(Status)> durable) {
  if (!charactor) return Error{"MergeCharactor: no character given"};
  if (Status s = RecordLimits::CheckCharactor(*charactor); !s) return s;
  // May run after the caller has gone, so it owns its id and holds the queue weakly; with the
  // queue gone, a failure is logged and durable is skipped. It moves durable out, so call it just
  // once.
  auto report = [queue = std::move(queue), durable = std::move(durable), id = charactor->id](Status s) mutable {
    if (!s) engine::Log::Error("store: character " + id + " was not stored: " + s.message());
    auto target = queue.lock();
    if (!target || !durable) return;
    target->Post([durable = std::move(durable), s = std::move(s)]() mutable { durable(std::move(s)); });
  };
  return WithCache([&](auto& store, auto& docs, LocalCache& cache) -> Status {
    if (Status s = cache.charactors.Load(store, docs); !s) return s;
    if (Status s = cache.rates.Load(store, docs); !s) return s;
    if (!cache.charactors.CanWriteEntry(store) || !cache.rates.CanWriteEntry(store)) {
      // Only a store that keeps whole texts gets here: its write cannot be handed over.
      report(MergeLocked(store, docs, cache, *charactor));
      return {};
    }
    core::CharactorPtr record = CopyRecord(*charactor);
    std::vector<platform::ListWrite> writes{cache.charactors.EntryWrite(record)};
    std::optional<Rate> rate;
    if (cache.charactors.Find(charactor->id) == cache.charactors.npos) {
      auto fresh = NewRate(charactor->id, DefaultRate);
      if (!fresh) return fresh.error();
      rate = std::move(*fresh);
      writes.push_back(cache.rates.EntryWrite(*rate));
    }
    // The callback holds lostWrite and not the cache, because Install may drop the cache before
    // the write ends.
    store.SetListEntriesLater(std::move(writes),
                              [lost = cache.lostWrite, report = std::move(report)](Status s) mutable {
                                if (!s) lost->store(true);
                                report(std::move(s));
                              });
    // Adopted before the write is durable, so reads show the record at once. If the write fails,
    // the flag makes the next WithCache forget both lists; this holds even if the callback fires
    // before this line.
    cache.charactors.Adopt(store, std::move(record));
    if (rate) cache.rates.Adopt(store, std::move(*rate));
    return {};
  });
}

// Removes the local record and its rating, or the scouted copy in the profile, then asks for the
// online copy to go if the id is a challenger's. The online step waits until the local removal has
// succeeded and the cache lock is released.
Status Repository::RemoveCharactor(const core::CharactorPtr& charactor) {
  if (!charactor) return Error{"RemoveCharactor: no character given"};
  Status removed = WithCache([&](auto& store, auto& docs, LocalCache& cache) -> Status {
    if (Status s = cache.charactors.Load(store, docs); !s) return s;
    if (cache.charactors.Find(charactor->id) == cache.charactors.npos) {
      // Not ours: a character scouted in the gauntlet, kept in the profile instead.
      auto profile = UserInfo::TryInstance();
      if (!profile) return profile.error();
      (*profile)->strategyBattleOnlineData.RemoveEternalScoutedCharactor(*charactor);
      if (Status s = UserInfo::Save(); !s) return s;
    }
    if (Status s = cache.charactors.Remove(store, charactor->id); !s) return s;
    if (Status s = cache.rates.Load(store, docs); !s) return s;
    return cache.rates.Remove(store, charactor->id);
  });
  if (!removed) return removed;

  auto challangers = GetChallangerIds();
  if (!challangers) return challangers.error();
  if (std::find(challangers->begin(), challangers->end(), charactor->id) == challangers->end()) return {};
  auto services = Installed();
  if (!services) return services.error();
  if ((*services)->removeCharactorToRemote)
    (*services)->removeCharactorToRemote(charactor);
  else
    engine::Log::Warning("store: no online store installed; the online copy of " + charactor->id + " stays");
  return {};
}

Result<std::vector<Rate>> Repository::GetRates() {
  return WithCache([](auto& store, auto& docs, LocalCache& cache) -> Result<std::vector<Rate>> {
    if (Status s = cache.rates.Load(store, docs); !s) return s.error();
    return cache.rates.values();
  });
}

Result<int32_t> Repository::GetRate(std::string_view id) {
  return WithCache([id](auto& store, auto& docs, LocalCache& cache) -> Result<int32_t> {
    if (Status s = cache.rates.Load(store, docs); !s) return s.error();
    const size_t at = cache.rates.Find(id);
    return at == cache.rates.npos ? DefaultRate : cache.rates.values()[at].rate;
  });
}

Result<std::unordered_map<std::string, int32_t>> Repository::GetRatesById() {
  return WithCache([](auto& store, auto& docs, LocalCache& cache) -> Result<std::unordered_map<std::string, int32_t>> {
    if (Status s = cache.rates.Load(store, docs); !s) return s.error();
    std::unordered_map<std::string, int32_t> byId;
    byId.reserve(cache.rates.values().size());
    for (const Rate& r : cache.rates.values()) byId.emplace(r.id, r.rate);  // emplace keeps the first
    return byId;
  });
}

Status Repository::MergeRate(const Rate& rate) {
  // The same id test as in RateList::ReadOne, so a rating that reading would refuse is not stored.
  if (Status s = RecordLimits::CheckId(rate.id); !s) return Error{"rate record: " + s.message()};
  return WithCache([&](auto& store, auto& docs, LocalCache& cache) -> Status {
    if (Status s = cache.rates.Load(store, docs); !s) return s;
    return cache.rates.Put(store, rate);
  });
}

Result<Rate> Repository::NewRate(std::string id, int32_t rate) {
  auto services = Installed();
  if (!services) return services.error();
  return Rate(std::move(id), rate, *(*services)->clock);
}

Result<std::vector<std::string>> Repository::GetChallangerIds() {
  auto doc = ReadRepositoryCharactor(KEY_CHARACTOR_ISONLIECHALLANGER);
  if (!doc) return doc.error();
  return std::move(doc->IsOnlineChallanger);
}

// Replaces the stored list; nothing is merged with it. One bad id refuses the whole call before
// the write, and an empty vector stores an empty list.
Status Repository::MergeChallangers(std::vector<std::string> challangerIds) {
  for (const auto& id : challangerIds)
    if (Status s = RecordLimits::CheckId(id); !s) return Error{"challenger id: " + s.message()};
  RepositoryCharactor next;
  next.IsOnlineChallanger = std::move(challangerIds);
  return WriteRepositoryCharactor(KEY_CHARACTOR_ISONLIECHALLANGER, next);
}

// An id already listed is a success without a write. A new one is checked in MergeChallangers,
// which rewrites the whole list.
Status Repository::AddChallanger(std::string_view id) {
  auto ids = GetChallangerIds();
  if (!ids) return ids.error();
  if (std::find(ids->begin(), ids->end(), id) != ids->end()) return {};
  ids->emplace_back(id);
  return MergeChallangers(std::move(*ids));
}

// Follows the pattern of ReadRepositoryCharactor: a missing document is an empty result, a
// non-object is set aside, and bad entries are dropped and the rest stored again.
Result<CharaReleased> Repository::GetCharaReleased() {
  auto services = Installed();
  if (!services) return services.error();
  DocumentStore docs = Documents(**services);
  auto stored = docs.Read(KEY_CHARARELEASED);
  if (!stored) return stored.error();
  if (!*stored) return CharaReleased{};
  const platform::JsonValue root = (*stored)->document.Root();
  if (!root.IsObject()) {
    const std::string reason = "the document should be an object, found " + std::string(root.TypeName());
    if (Status s = docs.KeepAsideStored(KEY_CHARARELEASED, reason, nullptr); !s) return s.error();
    return CharaReleased{};
  }
  ReadIssues issues;
  CharaReleased released;
  if (auto list = JsonFields::ReadArray<CharaStatusReleased>(root, "list", CharaStatusReleased::FromJson, issues))
    released.list = std::move(*list);
  if (!issues.empty()) {
    platform::JsonWriter w;
    released.WriteJson(w);
    if (Status s = Repair(docs, KEY_CHARARELEASED, issues, w.Take()); !s) return s.error();
  }
  return released;
}

// Overwrites the whole document, so pass the full list, as obtained from GetCharaReleased, and not
// just the changes.
Status Repository::MergeCharaReleased(const CharaReleased& chararelased) {
  auto services = Installed();
  if (!services) return services.error();
  platform::JsonWriter w;
  chararelased.WriteJson(w);
  return Documents(**services).Write(KEY_CHARARELEASED, w.Take());
}

}  // namespace doodle::store
