#pragma once
// Game: puts the whole game into a World: settings, the saved preferences, engine systems,
// content, the network manager and the game's script actions and dump sections. The program
// (apps/game) parses the command line into GameOptions and calls Install once before App::Run.
// A Game must outlive its World (components save preferences while they are destroyed), so the
// program declares it first.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/settings/settings.h"

namespace engine {
class App;
class PrefsStore;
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
  int port = -1;                // -1: the settings' server.port; 0: a free one
  int maxPlayers = 0;           // 0: the settings' server.maxPlayers
  bool inMemoryPrefs = false;   // play on when the data directory cannot be written
  std::string buildVersion;     // the application version; empty: the settings' one
  std::string master;           // HOST:PORT of the master server; empty: the settings' one
  std::string serverName;       // the name a self-registering server announces
  std::string clock;            // "YYYY-MM-DD HH:MM:SS" local time to start the clock at (tests); empty: platform.clock
  int metricsPort = -1;         // a dedicated server's /metrics port; -1: the settings' metrics.port
  std::string testPauseFile;    // test hook: the frame loop halts while this file exists
};

// The settings layer forgives a bad file (defaults only); a file named on the command line that
// is missing or is not a JSON object is a mistake the user wants to hear about (`error` says it).
bool ConfigFileUsable(const std::string& path, std::string& error);

class Game {
 public:
  Game();
  ~Game();
  // Returns false (after logging why) when the game cannot start: a --config file that cannot be
  // read or is not a JSON object, a data directory that cannot be written (unless inMemoryPrefs),
  // a connection limit outside 1..50, a malformed --master, --connect or --clock.
  bool Install(engine::World& world, engine::App& app, const GameOptions& options);

  const engine::Settings& settings() const { return settings_; }
  engine::PrefsStore* prefs() const { return prefs_.get(); }

 private:
  bool InstallLobby(engine::World& world, const GameOptions& options);
  bool InstallNetworkMenager(engine::World& world, engine::App& app, const GameOptions& options);

  engine::Settings settings_;
  std::unique_ptr<engine::PrefsStore> prefs_;
};

}  // namespace game
