#include "lab/Commands.h"

namespace doodle::lab {

void RegisterOnlineCommands(CLI::App&) {}

}  // namespace doodle::lab
