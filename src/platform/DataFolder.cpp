/*
 * Picks the data folder from environment variables, the first usable one winning; it only builds
 * the path and creates nothing on disk.
 */
#include "platform/DataFolder.h"

#include <cstdlib>

namespace doodle::platform {
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset, so the next choice applies.
  return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
  if (const char* dir = NonEmptyEnv("DOODLE_BRAWL_DATA_DIR")) return dir;
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "doodle-brawl";
  if (const char* home = NonEmptyEnv("HOME")) return std::filesystem::path(home) / ".local/share/doodle-brawl";
  return std::filesystem::current_path() / "doodle-brawl-data";
}

}  // namespace doodle::platform
