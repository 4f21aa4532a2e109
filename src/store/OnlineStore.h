#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/Result.h"
#include "platform/Settings.h"

namespace doodle::store {

class RealtimeDatabase;

// Start-up wiring of the online store, after LocalStore::Start: opens the backend the settings
// name, installs the remote half of Repository, seeds an empty embedded pool so every online mode
// has opponents on a fresh machine, and resends writes left in the outbox.
class OnlineStore {
 public:
  // Completions that touch the profile are posted to mainThread; the owner drains it every frame.
  static Status Start(const std::filesystem::path& dataFolder, const platform::Settings& settings,
                      std::shared_ptr<const engine::Clock> clock, std::shared_ptr<engine::MainThreadQueue> mainThread,
                      std::optional<std::string> backend = std::nullopt);
  // The same, reading the data folder's settings file.
  static Status Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock,
                      std::shared_ptr<engine::MainThreadQueue> mainThread,
                      std::optional<std::string> backend = std::nullopt);
  // The first-start rule: an embedded (sqlite) pool with no characters gets the generated ones; other
  // backends are never seeded here. Gives the number added.
  static Result<int> SeedEmbeddedIfEmpty(RealtimeDatabase& database, const engine::Clock& clock);
  // Uninstalls the remote half and closes the backend (its workers finish first).
  static void Stop();
};

}  // namespace doodle::store
