#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace doodle::platform {

// The key-value store behind the player's saved documents. Every Set is durable when it returns.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // The stored text, or nullopt when the key is absent; an error only when the store cannot be read.
  virtual Result<std::optional<std::string>> Get(std::string_view key) = 0;
  virtual Status Set(std::string_view key, std::string_view text) = 0;
  // Removing an absent key succeeds.
  virtual Status Remove(std::string_view key) = 0;
  // Every stored key, sorted.
  virtual Result<std::vector<std::string>> Keys() = 0;
};

}  // namespace doodle::platform
