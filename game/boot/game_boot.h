#pragma once
// Puts the whole game into a World: engine systems, content, the network manager and the game's
// script actions and dump sections. The program (apps/game) parses the command line into
// GameOptions and calls InstallGame once before App::Run.
#include <cstdint>
#include <string>

namespace engine {
class App;
class World;
}  // namespace engine

namespace game {

struct GameOptions {
  bool headless = false;
  bool server = false;          // the dedicated server build flag `Server`
  bool autoRegister = false;    // `AutomaticRegistration`
  std::string configPath;
  std::string dataDir;
  std::string offlineName;      // start the offline game at once under this name
  std::string connect;          // HOST:PORT to join as a client
  std::string playerName;
  int port = 0;                 // 0: the built-in default
  int maxPlayers = 0;           // 0: the built-in default
};

// Returns false (after logging why) when the game cannot start, e.g. an unusable data dir.
bool InstallGame(engine::World& world, engine::App& app, const GameOptions& options);

}  // namespace game
