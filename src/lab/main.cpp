/*
 * Builds the command tree by letting each family register its subcommands, then parses the
 * arguments. The chosen command runs inside parse, so its exceptions arrive at the handlers here.
 */
#include <cstdio>
#include <exception>

#include "lab/Commands.h"

// doodle-lab: the game's rules headless. JSON on stdout, errors on stderr with exit 1.
int main(int argc, char** argv) {
  CLI::App app{"doodle-lab: Doodle Brawl's rules, headless"};
  app.require_subcommand(1);
  doodle::lab::RegisterCharacterCommands(app);
  doodle::lab::RegisterStoreCommands(app);
  doodle::lab::RegisterOnlineCommands(app);
  doodle::lab::RegisterBattleCommands(app);
  doodle::lab::RegisterPaintCommands(app);
  doodle::lab::RegisterStrategyCommands(app);
  doodle::lab::RegisterSamePictureCommands(app);
  doodle::lab::RegisterShareCommands(app);
  doodle::lab::RegisterGauntletCommands(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives as a ParseError but exits with 0; other parser codes become 1.
    return app.exit(e) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "doodle-lab: %s\n", e.what());
    return 1;
  }
  return 0;
}
