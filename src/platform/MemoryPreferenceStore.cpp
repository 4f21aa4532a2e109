#include "platform/MemoryPreferenceStore.h"

namespace doodle::platform {

Result<std::optional<std::string>> MemoryPreferenceStore::Get(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

Status MemoryPreferenceStore::Set(std::string_view key, std::string_view text) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), std::string(text));
  return {};
}

Status MemoryPreferenceStore::Remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  return {};
}

Result<std::vector<std::string>> MemoryPreferenceStore::Keys() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

}  // namespace doodle::platform
