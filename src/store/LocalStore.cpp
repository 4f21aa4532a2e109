/*
 * Opens the preference store in the data folder and makes it the base of the game's saved state.
 * Both start methods end in Install, which sets up Repository first and the language settings
 * last; Stop undoes this in reverse order. StartKeepingDamagedAside adds one recovery round before
 * that: move the damaged file away, open again, and hand back a notice.
 */
#include "store/LocalStore.h"

#include "core/Translation.h"
#include "engine/Log.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/Ticks.h"
#include "store/ProfileLanguageSettings.h"
#include "store/Repository.h"

namespace doodle::store {

Status LocalStore::Start(const std::filesystem::path& dataFolder, std::shared_ptr<const engine::Clock> clock) {
  auto opened = platform::SqlitePreferenceStore::Open(dataFolder);
  if (!opened) return opened.error();
  return Install(std::move(*opened), dataFolder, std::move(clock));
}

std::string LocalStore::DamagedNotice(const std::string& reason, const std::filesystem::path& keptAs) {
  return "Your saved games could not be read (" + reason + "). The damaged file was kept as " + keptAs.string() +
         "; the game starts with a fresh store.\nセーブデータが よみこめませんでした。こわれた ファイルは " +
         keptAs.string() + " に のこしました。あたらしい データで はじめます。";
}

Result<std::optional<std::string>> LocalStore::StartKeepingDamagedAside(const std::filesystem::path& dataFolder,
                                                                        std::shared_ptr<const engine::Clock> clock) {
  bool damaged = false;
  auto opened = platform::SqlitePreferenceStore::Open(dataFolder, &damaged);
  std::optional<std::string> notice;
  // Only a failure flagged as damage is recovered; another kind falls through to the error return
  // below and moves no file.
  if (!opened && damaged) {
    // The clock is still needed here for the file stamp, so it may be moved into Install only
    // afterwards.
    auto kept = platform::SqlitePreferenceStore::KeepAside(dataFolder, platform::FormatFileStamp(clock->NowTicks()));
    if (!kept) return Error{opened.message() + "; it could not be kept aside: " + kept.message()};
    notice = DamagedNotice(opened.message(), *kept);
    engine::Log::Warning("store: " + *notice);
    // Runs without the damage flag: if this open fails too, its error is returned and nothing is
    // moved a second time.
    opened = platform::SqlitePreferenceStore::Open(dataFolder);
  }
  if (!opened) return opened.error();
  if (Status s = Install(std::move(*opened), dataFolder, std::move(clock)); !s) return s.error();
  return notice;
}

Status LocalStore::Install(std::shared_ptr<platform::PreferenceStore> store, const std::filesystem::path& dataFolder,
                           std::shared_ptr<const engine::Clock> clock) {
  Repository::Install({std::move(store), std::move(clock), dataFolder,
                       nullptr});  // A failed conversion leaves the old text, which every read still understands.
  if (Status s = Repository::ConvertToRows(); !s) engine::Log::Warning("store: " + s.message());
  // Comes after the repository is in place, because these settings read and save the language
  // through the profile.
  core::translation::SetSettings(std::make_shared<ProfileLanguageSettings>());
  return {};
}

void LocalStore::Stop() {
  // Detached before the repository goes, so no language lookup reaches a profile whose store is
  // closed.
  core::translation::SetSettings(nullptr);
  Repository::Uninstall();
}

}  // namespace doodle::store
