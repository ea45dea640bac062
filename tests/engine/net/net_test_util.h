#pragma once
// Helpers for tests that talk over real UDP on 127.0.0.1: pump the given peers until a
// condition holds, bounded in iterations and wall time so a broken build cannot hang ctest.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/connection_config.h"

namespace nettest {

inline engine::net::ConnectionConfig GameConfig(int maxConnections = 8) {
  engine::net::ConnectionConfig c;
  c.channels = {engine::net::QosType::ReliableSequenced, engine::net::QosType::Unreliable,
                engine::net::QosType::Reliable};
  c.pingTimeoutMs = 500;
  c.disconnectTimeoutMs = 2000;
  c.connectAttempts = 10;
  c.packetSize = 1470;
  c.maxConnections = maxConnections;
  return c;
}

// Calls step() then checks done(), up to maxMs of wall time; true if done() became true.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done, int maxMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (std::chrono::steady_clock::now() < end) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Pumps for a fixed wall time (to let late or unwanted traffic show up).
inline void PumpFor(const std::function<void()>& step, int ms) {
  PumpUntil(step, [] { return false; }, ms);
}

}  // namespace nettest
