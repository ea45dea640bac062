#pragma once
// AgonesSdk: a dedicated server's side of the Agones fleet agent (its SDK sidecar's local REST
// gateway, http://127.0.0.1:PORT). At each frame start, never waiting:
//   POST /ready                    once, when the server first listens
//   POST /health                   every healthSeconds of wall time after that
//   POST /alpha/player/connect     {"playerID": "<connection id>"} for each new connection
//   POST /alpha/player/disconnect  the same when it closes
// and, when the system goes with its world at a clean exit, POST /shutdown, waiting for it at most
// kShutdownWaitSeconds. Calls go out one at a time in the order they were made, so the agent sees
// connect before disconnect. The agent may start after the server: a failed call other than a
// health ping is retried every second, at most kRetries times. While a ping waits, no second one
// is queued, so a silent agent cannot grow the queue.
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"
#include "engine/http/http.h"

namespace game {

class AgonesSdk : public engine::System {
 public:
  static constexpr int kRetries = 30;
  static constexpr double kShutdownWaitSeconds = 2;
  static constexpr size_t kMaxQueued = 256;

  // `port`: the agent's REST port (AGONES_SDK_HTTP_PORT).
  AgonesSdk(int port, double healthSeconds);
  ~AgonesSdk() override;

  void FrameStart(engine::World& world) override;
  // {"port", "ready", "queued": [paths waiting], "players": [connection ids reported]}
  nlohmann::json Dump() const;

 private:
  struct Call {
    std::string path, body, label;
    int tries = 0;
  };
  void Queue(std::string path, std::string body, std::string label);
  void Pump();

  int port_;
  std::string base_;
  double healthSeconds_;
  engine::http::HttpSystem http_;
  std::deque<Call> queue_;
  std::shared_ptr<engine::http::Request> inFlight_;
  std::chrono::steady_clock::time_point retryAt_{};
  bool ready_ = false;
  std::chrono::steady_clock::time_point nextHealth_{};
  std::vector<int> connections_;  // ascending, as the server lists them
};

}  // namespace game
