/*
 * Loads, holds and saves the one player profile. TryInstance fills gInstance through Load, which
 * reads the stored document and has FromJson build the object; Instance and Save both go through
 * TryInstance. FromJson gathers bad fields as issues instead of failing, and Load sets the stored
 * text aside before a repaired or blank profile takes its place. gMutex guards creating and
 * dropping the object, not access to its fields.
 */
#include "store/UserInfo.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/Json.h"
#include "store/DocumentStore.h"
#include "store/ProfileJson.h"
#include "store/RecordLimits.h"
#include "store/Repository.h"

namespace doodle::store {
namespace {

std::mutex gMutex;
std::unique_ptr<UserInfo> gInstance;

// The number is tested before the cast, so a value outside 0 to `last` leaves `out` as it was. An
// enumerator added after `last` is refused until the calls in FromJson name the new one.
template <class Enum>
void ReadEnum(const platform::JsonValue& v, std::string_view key, Enum& out, Enum last, ReadIssues& issues) {
  int32_t number = static_cast<int32_t>(out);
  JsonFields::Read(v, key, number, issues);
  if (number >= 0 && number <= static_cast<int32_t>(last))
    out = static_cast<Enum>(number);
  else
    issues.push_back("field \"" + std::string(key) + "\" is " + std::to_string(number) +
                     ", out of range; kept its default");
}

// Reads one entry for ReadArray in two steps, first the type and then the id rules of
// RecordLimits, so that a failure says which of the two refused it.
Result<std::string> ReadId(const platform::JsonValue& e) {
  auto id = JsonFields::ReadString(e);
  if (!id) return Error{"an id " + id.message()};
  if (Status s = RecordLimits::CheckId(*id); !s) return s.error();
  return id;
}

Result<int32_t> ReadInt32(const platform::JsonValue& e) {
  if (!e.IsInt32()) return Error{"should be a 32-bit integer, found " + std::string(e.TypeName())};
  return e.GetInt32();
}

Result<UserInfo> Load(const Repository::Services& services) {
  DocumentStore docs(*services.store, *services.clock, services.dataFolder);
  const int64_t now = services.clock->NowTicks();
  auto stored = docs.Read(Repository::KEY_USERINFO);
  // Two kinds of nothing: an error means the store could not be read and must not turn into a
  // blank profile, while an empty value means no profile was stored yet and a new one is right.
  if (!stored) return stored.error();
  if (!*stored) return UserInfo(now);
  ReadIssues issues;
  auto profile = UserInfo::FromJson((*stored)->document.Root(), now, issues);
  if (!profile) {
    // The blank profile is handed out only after the unreadable text has been kept, because the
    // next Save writes over the same key.
    if (Status s = docs.KeepAsideStored(Repository::KEY_USERINFO, profile.message(), nullptr); !s) return s.error();
    return UserInfo(now);
  }
  if (!issues.empty()) {
    for (const auto& issue : issues) engine::Log::Warning("store: \"userinfo\": " + issue);
    // The repaired text is what the profile now holds, without the bad entries. If the original
    // cannot be kept aside, the load fails rather than going on with entries lost.
    const std::string repaired = profile->ToJson();
    const std::string reason = std::to_string(issues.size()) + (issues.size() == 1 ? " bad entry" : " bad entries");
    if (Status s = docs.KeepAsideStored(Repository::KEY_USERINFO, reason, &repaired); !s) return s.error();
  }
  return profile;
}

}  // namespace

UserInfo::UserInfo(int64_t nowTicks) : tresureBoxOpendTicks(nowTicks) {}

Result<UserInfo*> UserInfo::TryInstance() {
  // Held through the whole load, so two threads asking at once load a single profile. Nothing
  // called from Load may come back here, as a std::mutex cannot be locked twice by one thread.
  std::lock_guard lock(gMutex);
  if (gInstance) return gInstance.get();
  auto services = Repository::Installed();
  if (!services) return services.error();
  auto profile = Load(**services);
  if (!profile) return Error{"cannot load the player profile: " + profile.message()};
  // Set only after a complete load: a failed call leaves gInstance empty and the next call tries
  // again.
  gInstance = std::make_unique<UserInfo>(std::move(*profile));
  return gInstance.get();
}

UserInfo& UserInfo::Instance() {
  auto profile = TryInstance();
  if (!profile) throw std::runtime_error(profile.message());
  return **profile;
}

// Loads the profile first when none is held, and writes nothing when that load fails.
Status UserInfo::Save() {
  auto profile = TryInstance();
  if (!profile) return profile.error();
  auto services = Repository::Installed();
  if (!services) return services.error();
  return (*services)->store->Set(Repository::KEY_USERINFO, (*profile)->ToJson());
}

// Ends the object itself, so pointers and references from earlier TryInstance or Instance calls
// are no longer valid, and changes not yet saved are gone.
void UserInfo::Forget() {
  std::lock_guard lock(gMutex);
  gInstance.reset();
}

TheSameData& UserInfo::GetTheSameData() {
  if (!theSameData) theSameData.emplace();
  return *theSameData;
}

void UserInfo::WriteJson(platform::JsonWriter& w) const {
  w.StartObject();
  w.Key("coinCount").Int(coinCount);
  w.Key("tresureBoxOpendTicks").Int64(tresureBoxOpendTicks);
  w.Key("BattleRoyalUnlockTicks").Int64(BattleRoyalUnlockTicks);
  w.Key("StrategyUnlockTicks").Int64(StrategyUnlockTicks);
  w.Key("StrategyOnlineUnlockTicks").Int64(StrategyOnlineUnlockTicks);
  w.Key("strategyBattleOnlineData");
  strategyBattleOnlineData.WriteJson(w);
  w.Key("theSameData");
  if (theSameData)
    theSameData->WriteJson(w);
  else
    w.Null();
  w.Key("battleStandbyStartTicks").Int64(battleStandbyStartTicks);
  w.Key("StandbyCharactors");
  ProfileJson::WriteCharactors(w, StandbyCharactors);
  w.Key("StandbyCharactorRates");
  // Unset is written as null and an empty list as [], which keeps the two apart in the stored
  // text.
  if (StandbyCharactorRates) {
    w.StartArray();
    for (int32_t rate : *StandbyCharactorRates) w.Int(rate);
    w.EndArray();
  } else {
    w.Null();
  }
  w.Key("StandbyBattleType").Int(static_cast<int32_t>(StandbyBattleType));
  w.Key("battleStatus").Int(battleStatus);
  w.Key("language").Int(static_cast<int32_t>(language));
  w.Key("userLikedCharactorIds");
  ProfileJson::WriteStrings(w, userLikedCharactorIds);
  w.Key("reportedCharactorIds");
  ProfileJson::WriteStrings(w, reportedCharactorIds);
  w.EndObject();
}

std::string UserInfo::ToJson() const {
  platform::JsonWriter w;
  WriteJson(w);
  return w.Take();
}

Result<UserInfo> UserInfo::FromJson(const platform::JsonValue& v, int64_t nowTicks, ReadIssues& issues) {
  if (!v.IsObject()) return Error{"the profile should be an object, found " + std::string(v.TypeName())};
  // Built with nowTicks so that a profile without \"tresureBoxOpendTicks\" counts from now, not
  // from tick 0.
  UserInfo p(nowTicks);
  JsonFields::Read(v, "coinCount", p.coinCount, issues);
  JsonFields::Read(v, "tresureBoxOpendTicks", p.tresureBoxOpendTicks, issues);
  JsonFields::Read(v, "BattleRoyalUnlockTicks", p.BattleRoyalUnlockTicks, issues);
  JsonFields::Read(v, "StrategyUnlockTicks", p.StrategyUnlockTicks, issues);
  JsonFields::Read(v, "StrategyOnlineUnlockTicks", p.StrategyOnlineUnlockTicks, issues);
  // A missing key and a null both mean unset and pass silently, since WriteJson itself writes null
  // for an unset theSameData; a value of another type is reported as an issue.
  auto nested = [&](std::string_view key) -> std::optional<platform::JsonValue> {
    auto member = v.Find(key);
    if (!member || member->IsNull()) return std::nullopt;
    if (member->IsObject()) return member;
    issues.push_back(JsonFields::WrongType(key, "an object", member->TypeName()));
    return std::nullopt;
  };
  if (auto data = nested("strategyBattleOnlineData"))
    p.strategyBattleOnlineData = StrategyBattleOnlineData::FromJson(*data, issues);
  if (auto data = nested("theSameData")) p.theSameData = TheSameData::FromJson(*data, issues);
  JsonFields::Read(v, "battleStandbyStartTicks", p.battleStandbyStartTicks, issues);
  p.StandbyCharactors = ProfileJson::ReadCharactors(v, "StandbyCharactors", issues);
  p.StandbyCharactorRates = JsonFields::ReadArray<int32_t>(v, "StandbyCharactorRates", ReadInt32, issues);
  ReadEnum(v, "StandbyBattleType", p.StandbyBattleType, core::Const::BattleType::Team, issues);
  JsonFields::Read(v, "battleStatus", p.battleStatus, issues);
  ReadEnum(v, "language", p.language, core::LANGUAGE::ENGLISH, issues);
  if (auto ids = JsonFields::ReadArray<std::string>(v, "userLikedCharactorIds", ReadId, issues))
    p.userLikedCharactorIds = std::move(*ids);
  if (auto ids = JsonFields::ReadArray<std::string>(v, "reportedCharactorIds", ReadId, issues))
    p.reportedCharactorIds = std::move(*ids);
  return p;
}

}  // namespace doodle::store
