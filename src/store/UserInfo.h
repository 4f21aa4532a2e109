#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "core/Language.h"
#include "store/StrategyBattleOnlineData.h"
#include "store/TheSameData.h"

namespace doodle::store {

// The player's profile: one process-wide object, loaded from "userinfo" on first use and written
// back only by Save(). Fields are stored under their own names, in this order.
class UserInfo {
 public:
  // A first-launch profile; the treasure box counts from now.
  explicit UserInfo(int64_t nowTicks);

  // The profile, loaded on first use. Throws std::runtime_error when the store is not installed or
  // cannot be read: a blank profile saved over an unreadable one would lose the player's progress.
  static UserInfo& Instance();
  static Result<UserInfo*> TryInstance();
  static Status Save();
  // Drops the loaded profile; the next Instance() reads the store again.
  static void Forget();

  // Created empty on first request, persisted from then on.
  TheSameData& GetTheSameData();

  void WriteJson(platform::JsonWriter& writer) const;
  std::string ToJson() const;
  // A missing key keeps its default; a field of the wrong type keeps it too and lands in `issues`.
  static Result<UserInfo> FromJson(const platform::JsonValue& value, int64_t nowTicks, ReadIssues& issues);

  int32_t coinCount = 0;
  int64_t tresureBoxOpendTicks = 0;
  int64_t BattleRoyalUnlockTicks = 0;
  int64_t StrategyUnlockTicks = 0;
  int64_t StrategyOnlineUnlockTicks = 0;
  StrategyBattleOnlineData strategyBattleOnlineData;
  int64_t battleStandbyStartTicks = 0;
  std::optional<std::vector<core::CharactorPtr>> StandbyCharactors;
  std::optional<std::vector<int32_t>> StandbyCharactorRates;
  core::Const::BattleType StandbyBattleType = core::Const::BattleType::Invalid;
  int32_t battleStatus = 0;
  core::LANGUAGE language = core::LANGUAGE::Invalid;
  std::vector<std::string> userLikedCharactorIds;
  std::vector<std::string> reportedCharactorIds;

 private:
  std::optional<TheSameData> theSameData;
};

}  // namespace doodle::store
