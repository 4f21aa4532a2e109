/*
 * Reaches the SharePlatform through the engine's run state, where Install replaces it whole, and
 * picks a default pictures folder from the environment.
 */
#include "share/SharePlatform.h"

#include <cstdlib>

namespace doodle::share {

SharePlatform& SharePlatform::Of(engine::Engine& engine) { return *engine.RunState<SharePlatform>(); }

void SharePlatform::Install(engine::Engine& engine, SharePlatform platform) { Of(engine) = std::move(platform); }

std::filesystem::path SharePlatform::DefaultPicturesFolder() {
  // A variable set to an empty string counts as unset.
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / "Pictures";
  return std::filesystem::current_path();
}

}  // namespace doodle::share
