#pragma once
// The game program's command line: what main() hands to the game and the program shell. Kept
// apart from main() so that the fuzzer reads argument lists through the same code.
#include <cstdint>
#include <ostream>

#include "engine/app/app.h"
#include "game/boot/game_boot.h"

struct CommandLine {
  game::GameOptions game;
  engine::AppOptions app;
  uint64_t seed = 1;
  bool realtime = false, unpaced = false;
};

// Reads argv into `out`. Returns -1 when the program should go on, else its exit code: 0 after
// --help (written to `outStream`), 2 for a bad command line (the reason on `err` or the log).
int ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::ostream& outStream,
                     std::ostream& err);
