#pragma once

#include <map>
#include <mutex>

#include "platform/PreferenceStore.h"

namespace doodle::platform {

// The same contract in memory, for tests.
class MemoryPreferenceStore final : public PreferenceStore {
 public:
  Result<std::optional<std::string>> Get(std::string_view key) override;
  Status Set(std::string_view key, std::string_view text) override;
  Status Remove(std::string_view key) override;
  Result<std::vector<std::string>> Keys() override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace doodle::platform
