/*
 * Compares the server's state with what was last reported and turns each difference into a queued
 * HTTP call to the local agent. FrameStart queues the calls and then runs Pump, which sends the
 * front one and looks at its outcome in later frames. A call stays at the front of queue_ while
 * inFlight_ is set, so nothing else may remove or reorder the front in that time. The destructor
 * drives the same Pump in a bounded loop to deliver the shutdown call.
 */
#include "game/net/ops/agones_sdk.h"

#include <algorithm>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"

namespace game {

namespace {

engine::http::Options AgentOptions() {
  engine::http::Options o;
  o.timeoutSeconds = 2;
  o.connectTimeoutSeconds = 1;
  o.maxReplyBytes = 16 * 1024;
  o.maxParallel = 1;
  return o;
}

std::string PlayerBody(int connectionId) { return "{\"playerID\": \"" + std::to_string(connectionId) + "\"}"; }

}  // namespace

// An interval of zero or less becomes 2 seconds; otherwise a ping would fall due at every frame.
AgonesSdk::AgonesSdk(int port, double healthSeconds)
    : port_(port),
      base_("http://127.0.0.1:" + std::to_string(port)),
      healthSeconds_(healthSeconds > 0 ? healthSeconds : 2),
      http_(AgentOptions()) {}

AgonesSdk::~AgonesSdk() {
  // The frame loop is over: waiting here holds up nothing but the exit. What still waits is moot;
  // the call in flight (the queue's front) ends first.
  queue_.resize(inFlight_ ? 1 : 0);
  Queue("/shutdown", "{}", "shutdown");
  // Clears a pause left by an earlier failure, which could use up as much as one of the two
  // seconds allowed here.
  retryAt_ = {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kShutdownWaitSeconds);
  while ((inFlight_ || !queue_.empty()) && std::chrono::steady_clock::now() < until) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

nlohmann::json AgonesSdk::Dump() const {
  nlohmann::json queued = nlohmann::json::array();
  for (const Call& c : queue_) queued.push_back(c.path);
  return {{"port", port_}, {"ready", ready_}, {"queued", queued}, {"players", connections_}};
}

void AgonesSdk::Queue(std::string path, std::string body, std::string label) {
  // A full queue drops the new call and keeps the older ones.
  if (queue_.size() >= kMaxQueued) return;
  queue_.push_back(Call{std::move(path), std::move(body), std::move(label), 0});
}

void AgonesSdk::Pump() {
  http_.Poll();
  if (inFlight_) {
    if (!inFlight_->done()) return;
    // The reference dies with pop_front, so each branch reads the label, path and tries before
    // removing the call.
    Call& call = queue_.front();
    if (inFlight_->ok()) {
      if (call.label == "ready" || call.label == "shutdown") engine::log::Info("agones: " + call.label + " acknowledged");
      queue_.pop_front();
    } else if (call.label == "health" || ++call.tries >= kRetries) {
      // A ping is dropped at its first failure, with no pause for the calls behind it. Other calls
      // are dropped at their 30th failure, as tries starts at 0 and is raised before the
      // comparison.
      if (call.label != "health") engine::log::Warning("agones: " + call.path + " gave up: " + inFlight_->error());
      queue_.pop_front();
    } else {
      // The pause holds back the whole queue, not just the failed call, which keeps the calls in
      // order.
      retryAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    }
    inFlight_.reset();
  }
  if (queue_.empty() || std::chrono::steady_clock::now() < retryAt_) return;
  inFlight_ = http_.PostJson(base_ + queue_.front().path, queue_.front().body);
  http_.Poll();
}

void AgonesSdk::FrameStart(engine::World& world) {
  engine::net::NetSystem& net = engine::net::NetSystem::Of(world);
  const bool listening = net.server().IsListening();
  const auto now = std::chrono::steady_clock::now();
  if (listening && !ready_) {
    ready_ = true;
    Queue("/ready", "{}", "ready");
    // Makes the first ping due in this same frame, queued behind /ready.
    nextHealth_ = now;
  }
  if (ready_ && now >= nextHealth_) {
    // Counted from now and not from the missed due time, so a long stall is followed by one ping
    // instead of a burst.
    nextHealth_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(healthSeconds_));
    // This also finds a ping in flight, since it stays in the queue until it is answered.
    const bool waiting = std::any_of(queue_.begin(), queue_.end(), [](const Call& c) { return c.label == "health"; });
    if (!waiting) Queue("/health", "{}", "health");
  }
  // Players come and go with connections; the host's own in-process client (id 0) is no player.
  std::vector<int> now_ids;
  // When the server is not listening the list stays empty, so each player reported earlier is
  // queued as disconnected.
  if (listening) {
    for (int id : net.server().Connections()) {
      if (id != 0) now_ids.push_back(id);
    }
  }
  // set_difference needs both lists ascending. With {1, 2, 3} reported and {2, 3, 5} connected,
  // gone is {1} and came is {5}.
  if (now_ids != connections_) {
    std::vector<int> gone, came;
    std::set_difference(connections_.begin(), connections_.end(), now_ids.begin(), now_ids.end(),
                        std::back_inserter(gone));
    std::set_difference(now_ids.begin(), now_ids.end(), connections_.begin(), connections_.end(),
                        std::back_inserter(came));
    for (int id : gone) Queue("/alpha/player/disconnect", PlayerBody(id), "disconnect " + std::to_string(id));
    for (int id : came) Queue("/alpha/player/connect", PlayerBody(id), "connect " + std::to_string(id));
    connections_ = std::move(now_ids);
  }
  // Comes last so that a call queued in this frame can go out at once if nothing is ahead of it.
  Pump();
}

}  // namespace game
