#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace doodle::platform {

// The game's settings: "settings.json" in the data folder, nested objects read as dotted keys
// ("online.redis.host"), each value overridable from an environment variable. A missing file gives
// the defaults; a damaged one gives the defaults with a log line, never a failed start.
class Settings {
 public:
  static constexpr const char* kFileName = "settings.json";
  static constexpr size_t kMaxFileBytes = 1 << 20;

  static Settings Load(const std::filesystem::path& file);
  static Settings Parse(std::string_view text, std::string_view origin);

  // The environment variable (when given and set) wins over the file.
  std::optional<std::string> String(std::string_view key, const char* environmentVariable = nullptr) const;
  // A value that is not an integer is logged and treated as unset.
  std::optional<int64_t> Int(std::string_view key, const char* environmentVariable = nullptr) const;

  // Command-line overrides.
  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace doodle::platform
