#include "lab/Commands.h"

namespace doodle::lab {

void RegisterCharacterCommands(CLI::App&) {}

}  // namespace doodle::lab
