/*
 * Parses the command line, then exits early or runs the game.
 */
#include "app/AppOptions.h"
#include "app/Game.h"

int main(int argc, char** argv) {
  doodle::app::CommandLine line = doodle::app::ParseCommandLine(argc, argv);
  if (line.exitCode) return *line.exitCode;
  return doodle::app::RunGame(line.options);
}
