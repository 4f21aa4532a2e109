#pragma once

#include <string>
#include <vector>

#include "core/Charactor.h"
#include "core/Const.h"
#include "platform/Guid.h"

namespace doodle::strategy::online::testing {

// As another player's program would send it: a sample's record under a new id, read from JSON.
inline core::CharactorPtr Fetched(int kind = 3, const std::string& name = "rival") {
  core::Charactor made(*core::Const::GetSampleChara(kind));
  made.id = platform::NewGuid();
  made.name = name;
  return std::move(*core::Charactor::FromJson(made.ToJson()));
}

inline std::vector<core::CharactorPtr> Team(const std::string& prefix, int count = 6) {
  std::vector<core::CharactorPtr> team;
  for (int i = 0; i < count; ++i) team.push_back(Fetched(1 + i % 8, prefix + std::to_string(i)));
  return team;
}

inline std::vector<std::string> Ids(const std::vector<core::CharactorPtr>& list) {
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c ? c->id : "null");
  return ids;
}

}  // namespace doodle::strategy::online::testing
