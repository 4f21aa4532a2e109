#pragma once

#include <CLI/CLI.hpp>

namespace doodle::lab {

// Each command family registers its subcommands here; one file per family.
void RegisterCharacterCommands(CLI::App& app);
void RegisterStoreCommands(CLI::App& app);
void RegisterOnlineCommands(CLI::App& app);
void RegisterBattleCommands(CLI::App& app);
void RegisterPaintCommands(CLI::App& app);
void RegisterStrategyCommands(CLI::App& app);
void RegisterSamePictureCommands(CLI::App& app);
void RegisterShareCommands(CLI::App& app);
void RegisterGauntletCommands(CLI::App& app);

}  // namespace doodle::lab
