#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Result.h"
#include "platform/PreferenceStore.h"

namespace doodle::store {

// Start-up wiring of the local store: the SQLite preference store in the data folder behind
// Repository and UserInfo, and the profile as the keeper of the display language.
class LocalStore {
 public:
  // Fails with "another Doodle Brawl is using DIR" when another game process holds the folder.
  static Status Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock);
  // The game's start: a damaged database is moved under corrupt/ (with its WAL and SHM) and the
  // store starts empty; then gives the notice the player must see, which names where the file went.
  static Result<std::optional<std::string>> StartKeepingDamagedAside(const std::filesystem::path& dataFolder,
                                                                     std::shared_ptr<const engine::Clock> clock);
  static std::string DamagedNotice(const std::string& reason, const std::filesystem::path& keptAs);
  // Closes the store (releasing its lock) and forgets the profile.
  static void Stop();

 private:
  static Status Install(std::shared_ptr<platform::PreferenceStore> store, const std::filesystem::path& dataFolder,
                        std::shared_ptr<const engine::Clock> clock);
};

}  // namespace doodle::store
