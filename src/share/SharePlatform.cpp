#include "share/SharePlatform.h"

#include <cstdlib>

namespace doodle::share {

SharePlatform& SharePlatform::Current() {
  static SharePlatform current;
  return current;
}

void SharePlatform::Install(SharePlatform platform) { Current() = std::move(platform); }

std::filesystem::path SharePlatform::DefaultPicturesFolder() {
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / "Pictures";
  return std::filesystem::current_path();
}

}  // namespace doodle::share
