#include "lab/Commands.h"

namespace doodle::lab {

void RegisterBattleCommands(CLI::App&) {}

}  // namespace doodle::lab
