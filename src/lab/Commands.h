#pragma once

#include <CLI/CLI.hpp>

namespace doodle::lab {

// Each command family registers its subcommands here; one file per family.
void RegisterCharacterCommands(CLI::App& app);
void RegisterStoreCommands(CLI::App& app);
void RegisterOnlineCommands(CLI::App& app);

}  // namespace doodle::lab
