/*
 * Carries out the start requested on the command line, once, from the first Update that finds the
 * network manager beside it. The request is turned into manager fields and a start call, and the
 * player's name is saved to the preferences before a host or client starts. Failures come back
 * through the manager's startFailed flag, which later updates keep watching.
 */
#include "game/boot/launch.h"

#include <charconv>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/net/manager/network_menager.h"

namespace game {

// Splits at the last colon, so "a:b:80" gives host "a:b" and port 80. The outputs are written
// after every check has passed, so a failed call leaves them untouched.
bool ParseHostPort(const std::string& text, std::string* host, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  int p = 0;
  const char* b = text.data() + colon + 1;
  const char* e = text.data() + text.size();
  auto r = std::from_chars(b, e, p);
  // Requiring the parse to reach the end rejects trailing text such as "80x".
  if (r.ec != std::errc() || r.ptr != e || p < 1 || p > 65535) return false;
  *host = text.substr(0, colon);
  *port = p;
  return true;
}

void Launch::Update() {
  auto* m = gameObject()->GetComponent<NetworkMenager>();
  if (!m) return;
  // Tested ahead of done_, so a start that fails in the switch below still ends the program on a
  // later frame.
  if (m->startFailed && app) {
    app->Exit(3);
    return;
  }
  if (done_ || mode == Mode::None) return;
  // Set before the attempt, so a failed start is not retried.
  done_ = true;
  switch (mode) {
    case Mode::Offline:
      // As the offline button does, with the name given instead of typed.
      PlayerPrefs::Of(world()).SetString(KeyNamePlayer, name);
      m->StartupHostPlay = 1;
      m->taskDeactivate = false;
      m->networkPort = 0;
      if (!m->StartHost(NetworkMenager::MakeNewConnectionConfig(), 1)) m->startFailed = true;
      break;
    case Mode::Join:
      PlayerPrefs::Of(world()).SetString(KeyNamePlayer, name);
      m->StartupHostPlay = 0;
      m->taskDeactivate = true;
      m->AddresServer = host;
      m->PortServer = port;
      m->networkAddress = host;
      m->networkPort = port;
      if (exitWhenServerLost) {
        // By value: the hook may outlive this component while the object is torn down.
        m->onServerLost = [where = host + ":" + std::to_string(port), a = app](bool joined, const std::string& why) {
          engine::log::Error(joined ? "game: lost the server at " + where + " (" + why + "); exiting"
                                    : "game: could not connect to " + where + " (" + why + "); exiting");
          if (a) a->Exit(4);
        };
      }
      if (!m->StartClient(NetworkMenager::MakeNewConnectionConfig())) m->startFailed = true;
      break;
    case Mode::Server:
      m->StartAutomaticServer();
      break;
    case Mode::None:
      break;
  }
}

}  // namespace game
