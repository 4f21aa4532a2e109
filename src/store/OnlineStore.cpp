/*
 * Brings up the remote side of the game's storage on top of an already installed local one. Start
 * opens the database, may seed it, builds a RemoteRepository around it, installs that and then
 * retries the outbox. Failing to open the database ends the start, while a failed seeding is only
 * logged.
 */
#include "store/OnlineStore.h"

#include "engine/Log.h"
#include "platform/Settings.h"
#include "store/RemoteDatabaseFactory.h"
#include "store/RemoteRepository.h"
#include "store/RemoteSeeder.h"
#include "store/Repository.h"

namespace doodle::store {

Status OnlineStore::Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock,
                          std::shared_ptr<engine::MainThreadQueue> mainThread, std::optional<std::string> backend) {
  return Start(dataFolder, platform::Settings::Load(dataFolder / platform::Settings::kFileName), std::move(clock),
               std::move(mainThread), std::move(backend));
}

Status OnlineStore::Start(const std::filesystem::path& dataFolder, const platform::Settings& settings,
                          std::shared_ptr<const engine::Clock> clock,
                          std::shared_ptr<engine::MainThreadQueue> mainThread, std::optional<std::string> backend) {
  // The local repository must be installed first: its preference store goes to the database
  // factory and is shared with the remote repository.
  auto local = Repository::Installed();
  if (!local) return local.error();
  auto database = RemoteDatabaseFactory::Open(settings, dataFolder, std::move(backend), (*local)->store.get());
  if (!database) return Error{"online store: " + database.message()};
  if (auto seeded = SeedEmbeddedIfEmpty(**database, *clock); !seeded)
    engine::Log::Warning("online store: seeding failed: " + seeded.message());
  else if (*seeded > 0)
    engine::Log::Message("online store: seeded " + std::to_string(*seeded) + " characters");
  auto repository = RemoteRepository::Create({*database, std::move(mainThread), (*local)->store, nullptr, nullptr});
  // The place for a damaged outbox is set and the repository installed before the retry, so
  // resending begins with everything set up.
  repository->KeepDamagedOutboxUnder(dataFolder, clock);
  RemoteRepository::Install(repository);
  repository->RetryOutbox();
  return {};
}

Result<int> OnlineStore::SeedEmbeddedIfEmpty(RealtimeDatabase& database, const engine::Clock& clock) {
  // Another backend gives 0, the same as when nothing was added, so Start logs no seeding.
  if (database.BackendName() != "sqlite") return 0;
  // The cast keeps the low 32 bits of the tick count, so the value can be negative.
  return RemoteSeeder::SeedIfEmpty(database, RemoteSeeder::kDefaultCount, static_cast<int32_t>(clock.NowTicks()),
                                   clock);
}

void OnlineStore::Stop() { RemoteRepository::Install(nullptr); }

}  // namespace doodle::store
