#pragma once

#include <filesystem>
#include <memory>

#include "engine/Clock.h"
#include "engine/Result.h"

namespace doodle::store {

// Start-up wiring of the local store: the SQLite preference store in the data folder behind
// Repository and UserInfo, and the profile as the keeper of the display language.
class LocalStore {
 public:
  // Fails with "another Doodle Brawl is using DIR" when another game process holds the folder.
  static Status Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock);
  // Closes the store (releasing its lock) and forgets the profile.
  static void Stop();
};

}  // namespace doodle::store
