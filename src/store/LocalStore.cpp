#include "store/LocalStore.h"

#include "core/Translation.h"
#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "store/ProfileLanguageSettings.h"
#include "store/Repository.h"

namespace doodle::store {

Status LocalStore::Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock) {
  auto opened = platform::SqlitePreferenceStore::Open(dataFolder);
  if (!opened) return opened.error();
  Repository::Install({std::move(*opened), std::move(clock), dataFolder, nullptr});
  // A failed conversion leaves the old text, which every read still understands.
  if (Status s = Repository::ConvertToRows(); !s) engine::Log::Warning("store: " + s.message());
  core::translation::SetSettings(std::make_shared<ProfileLanguageSettings>());
  return {};
}

void LocalStore::Stop() {
  core::translation::SetSettings(nullptr);
  Repository::Uninstall();
}

}  // namespace doodle::store
