#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"
#include "engine/Result.h"
#include "platform/Json.h"
#include "platform/PreferenceStore.h"

namespace doodle::store {

// Whole JSON documents under preference keys. Damaged text is never thrown away: a copy goes to
// <data folder>/corrupt/<key>-<yyyyMMddTHHmmss>.json before the key is repaired, so the game starts
// and the player's data can still be recovered by hand.
class DocumentStore {
 public:
  // All three outlive it: it is made for each read, so it copies nothing.
  DocumentStore(platform::PreferenceStore& store, const engine::Clock& clock, const std::filesystem::path& dataFolder);

  // The text is parsed in place and not kept: KeepAsideStored reads it again in the rare case it
  // must be kept aside.
  struct Stored {
    platform::JsonDocument document;
  };
  // nullopt when the key is absent, or when its text was not JSON (then kept aside and removed).
  // Fails when the store cannot be read, or when bad text could not be kept aside.
  Result<std::optional<Stored>> Read(std::string_view key);
  Status Write(std::string_view key, std::string_view text);

  // Copies `text` under corrupt/, then stores `repaired` under the key, or removes the key when
  // repaired is null. The key is left untouched when the copy fails.
  Status KeepAside(std::string_view key, std::string_view text, std::string_view reason, const std::string* repaired);
  // KeepAside of the text stored under the key now, read again from the store: what gets copied
  // is exactly what the repair replaces. Nothing to do when the key is gone meanwhile.
  Status KeepAsideStored(std::string_view key, std::string_view reason, const std::string* repaired);

  static constexpr const char* kCorruptFolder = "corrupt";

 private:
  Result<std::filesystem::path> WriteCopy(std::string_view key, std::string_view text);

  platform::PreferenceStore& store_;
  const engine::Clock& clock_;
  const std::filesystem::path& dataFolder_;
};

}  // namespace doodle::store
