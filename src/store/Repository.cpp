#include "store/Repository.h"

#include <algorithm>
#include <mutex>

#include "engine/Log.h"
#include "store/DocumentStore.h"
#include "store/RecordLimits.h"
#include "store/RepositoryCharactor.h"
#include "store/UserInfo.h"

namespace doodle::store {
namespace {

std::mutex gMutex;
std::shared_ptr<const Repository::Services> gServices;

DocumentStore Documents(const Repository::Services& s) { return DocumentStore(*s.store, *s.clock, s.dataFolder); }

// Logs what a lenient read left out, then keeps the original aside and stores the readable part.
Status Repair(DocumentStore& docs, std::string_view key, const ReadIssues& issues, const std::string& repaired) {
  for (const auto& issue : issues) engine::Log::Warning("store: \"" + std::string(key) + "\": " + issue);
  const std::string reason = std::to_string(issues.size()) + (issues.size() == 1 ? " bad entry" : " bad entries");
  return docs.KeepAsideStored(key, reason, &repaired);
}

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

template <class T, class Id>
bool EraseFirst(std::vector<T>& list, std::string_view id, Id idOf) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& e) { return idOf(e) == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

const std::string& CharactorId(const core::CharactorPtr& c) { return c->id; }
const std::string& RateId(const Rate& r) { return r.id; }

}  // namespace

void Repository::Install(Services services) {
  {
    std::lock_guard lock(gMutex);
    gServices = std::make_shared<const Services>(std::move(services));
  }
  UserInfo::Forget();
}

void Repository::Uninstall() {
  {
    std::lock_guard lock(gMutex);
    gServices.reset();
  }
  UserInfo::Forget();
}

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
  auto doc = ReadRepositoryCharactor(KEY_CHARACTOR);
  if (!doc) return doc.error();
  return std::move(doc->charactors);
}

Result<core::CharactorPtr> Repository::GetCharactor(std::string_view id) {
  auto charactors = GetCharactors();
  if (!charactors) return charactors.error();
  for (auto& c : *charactors)
    if (c->id == id) return c;
  return core::CharactorPtr{};
}

Result<std::vector<core::CharactorPtr>> Repository::GetCharactorsSortedRate() {
  auto charactors = GetCharactors();
  if (!charactors) return charactors.error();
  auto rateOf = GetRatesById();
  if (!rateOf) return rateOf.error();
  std::vector<std::pair<int32_t, core::CharactorPtr>> keyed;
  keyed.reserve(charactors->size());
  for (auto& c : *charactors) {
    auto it = rateOf->find(c->id);
    keyed.emplace_back(it == rateOf->end() ? DefaultRate : it->second, std::move(c));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<core::CharactorPtr> sorted;
  sorted.reserve(keyed.size());
  for (auto& [rate, c] : keyed) sorted.push_back(std::move(c));
  return sorted;
}

Status Repository::MergeCharactor(const core::CharactorPtr& charactor) {
  if (!charactor) return Error{"MergeCharactor: no character given"};
  // Refused here rather than stored and skipped on every later read.
  if (Status s = RecordLimits::CheckCharactor(*charactor); !s) return s;
  auto doc = ReadRepositoryCharactor(KEY_CHARACTOR);
  if (!doc) return doc.error();
  RepositoryCharactor next;
  next.charactors = std::move(doc->charactors);
  if (!EraseFirst(next.charactors, charactor->id, CharactorId)) {
    auto rate = NewRate(charactor->id, DefaultRate);
    if (!rate) return rate.error();
    if (Status s = MergeRate(*rate); !s) return s;
  }
  next.charactors.push_back(charactor);
  return WriteRepositoryCharactor(KEY_CHARACTOR, next);
}

Status Repository::RemoveCharactor(const core::CharactorPtr& charactor) {
  if (!charactor) return Error{"RemoveCharactor: no character given"};
  auto doc = ReadRepositoryCharactor(KEY_CHARACTOR);
  if (!doc) return doc.error();
  RepositoryCharactor next;
  next.charactors = std::move(doc->charactors);
  if (!EraseFirst(next.charactors, charactor->id, CharactorId)) {
    // Not ours: a character scouted in the gauntlet, kept in the profile instead.
    auto profile = UserInfo::TryInstance();
    if (!profile) return profile.error();
    (*profile)->strategyBattleOnlineData.RemoveEternalScoutedCharactor(*charactor);
    if (Status s = UserInfo::Save(); !s) return s;
  }
  if (Status s = WriteRepositoryCharactor(KEY_CHARACTOR, next); !s) return s;

  auto rates = GetRates();
  if (!rates) return rates.error();
  RepositoryCharactor nextRates;
  nextRates.rates = std::move(*rates);
  EraseFirst(nextRates.rates, charactor->id, RateId);
  if (Status s = WriteRepositoryCharactor(KEY_RATE, nextRates); !s) return s;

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
  auto doc = ReadRepositoryCharactor(KEY_RATE);
  if (!doc) return doc.error();
  return std::move(doc->rates);
}

Result<int32_t> Repository::GetRate(std::string_view id) {
  auto rates = GetRates();
  if (!rates) return rates.error();
  for (const auto& r : *rates)
    if (r.id == id) return r.rate;
  return DefaultRate;
}

Result<std::unordered_map<std::string, int32_t>> Repository::GetRatesById() {
  auto rates = GetRates();
  if (!rates) return rates.error();
  std::unordered_map<std::string, int32_t> byId;
  byId.reserve(rates->size());
  for (Rate& r : *rates) byId.emplace(std::move(r.id), r.rate);  // emplace keeps the first
  return byId;
}

Status Repository::MergeRate(const Rate& rate) {
  if (Status s = RecordLimits::CheckId(rate.id); !s) return Error{"rate record: " + s.message()};
  auto rates = GetRates();
  if (!rates) return rates.error();
  RepositoryCharactor next;
  next.rates = std::move(*rates);
  EraseFirst(next.rates, rate.id, RateId);
  next.rates.push_back(rate);
  return WriteRepositoryCharactor(KEY_RATE, next);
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

Status Repository::MergeChallangers(std::vector<std::string> challangerIds) {
  for (const auto& id : challangerIds)
    if (Status s = RecordLimits::CheckId(id); !s) return Error{"challenger id: " + s.message()};
  RepositoryCharactor next;
  next.IsOnlineChallanger = std::move(challangerIds);
  return WriteRepositoryCharactor(KEY_CHARACTOR_ISONLIECHALLANGER, next);
}

Status Repository::AddChallanger(std::string_view id) {
  auto ids = GetChallangerIds();
  if (!ids) return ids.error();
  if (std::find(ids->begin(), ids->end(), id) != ids->end()) return {};
  ids->emplace_back(id);
  return MergeChallangers(std::move(*ids));
}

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

Status Repository::MergeCharaReleased(const CharaReleased& chararelased) {
  auto services = Installed();
  if (!services) return services.error();
  platform::JsonWriter w;
  chararelased.WriteJson(w);
  return Documents(**services).Write(KEY_CHARARELEASED, w.Take());
}

}  // namespace doodle::store
