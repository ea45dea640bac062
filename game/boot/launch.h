#pragma once
// Launch: what the command line asks the game to do at once, carried out in the first frames
// by a component on the "NetMenager" object: play offline under a name, join HOST:PORT under a
// name, or serve as a dedicated server. A dedicated server that cannot listen, or a client that
// cannot start, ends the program with exit code 3. With `exitWhenServerLost` (a headless join:
// nobody is there to pick another server) a client whose server refuses it, never answers or
// goes away ends the program with exit code 4 and one line saying why.
#include <string>

#include "engine/core/component.h"

namespace engine {
class App;
}

namespace game {

class NetworkMenager;

class Launch : public engine::Component {
 public:
  enum class Mode { None, Offline, Join, Server };
  Mode mode = Mode::None;
  std::string name;
  std::string host;
  int port = 0;
  bool exitWhenServerLost = false;
  engine::App* app = nullptr;

  void Update() override;

 private:
  bool done_ = false;
};

// Splits "HOST:PORT"; false for anything else (no port, a port out of 1..65535).
bool ParseHostPort(const std::string& text, std::string* host, int* port);

}  // namespace game
