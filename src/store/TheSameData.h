#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Charactor.h"
#include "store/JsonFields.h"

namespace doodle::store {

// Progress of the same-picture puzzle.
class TheSameData {
 public:
  // Keeps the best of both the all-time and the not-yet-reported score.
  void setScore(int32_t score);
  int32_t GetHiScore() const { return hiScore_; }
  int32_t GetUnsentScore() const { return unsentScore_; }
  void SentedScore() { unsentScore_ = 0; }
  // Copies of the opponents last fetched; empty when none.
  std::vector<core::CharactorPtr> GetOnlineCharas() const;
  // Keeps the given records themselves.
  void SetOnlineCharas(std::vector<core::CharactorPtr> onlineCharas) { onlineCharas_ = std::move(onlineCharas); }

  void WriteJson(platform::JsonWriter& writer) const;
  static TheSameData FromJson(const platform::JsonValue& value, ReadIssues& issues);

 private:
  int32_t hiScore_ = 0;
  int32_t unsentScore_ = 0;
  std::optional<std::vector<core::CharactorPtr>> onlineCharas_;
};

}  // namespace doodle::store
