#include "lab/Commands.h"

namespace doodle::lab {

void RegisterPaintCommands(CLI::App&) {}

}  // namespace doodle::lab
