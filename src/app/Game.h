#pragma once

#include "app/AppOptions.h"

namespace doodle::app {

// The window around the engine: opens SDL, runs the frame loop, and returns the exit status
// (0 fine, 1 no display or a failed run, 2 bad arguments).
int RunGame(const AppOptions& options);

}  // namespace doodle::app
