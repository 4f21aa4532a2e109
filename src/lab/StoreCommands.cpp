#include "lab/Commands.h"

namespace doodle::lab {

void RegisterStoreCommands(CLI::App&) {}

}  // namespace doodle::lab
