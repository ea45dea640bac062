#pragma once
// The walking bot's automation script, shared by server_load (each headless client plays one) and
// person_frame_bench (the measured client plays Bot0's, and the generated players follow theirs):
// a new walking direction every 2 s, a shot effect every 0.5 s, a 5-point shot at another bot
// every second, a respawn request every 5 s (so the dead get up again), a quit at endAt.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace benchsupport {

inline nlohmann::json BotScript(int index, int clients, double endAt, uint32_t seed) {
  using nlohmann::json;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dir(-1, 1);
  std::uniform_int_distribution<int> other(0, clients - 1);
  json steps = json::array();
  for (double t = 2; t < endAt; t += 0.5) {
    if (std::fmod(t, 2.0) < 0.25) {
      steps.push_back({{"at", t}, {"joystick", "MoveJoystick"}, {"x", dir(rng)}, {"y", dir(rng)}});
    }
    steps.push_back({{"at", t + 0.01}, {"net", "shotfx"}});
    if (std::fmod(t, 1.0) < 0.25) {
      int o = other(rng);
      if (o == index) o = (o + 1) % clients;
      steps.push_back({{"at", t + 0.02}, {"net", "shoot"}, {"target", "Bot" + std::to_string(o)}, {"amount", 5}});
    }
    if (std::fmod(t, 5.0) < 0.25) steps.push_back({{"at", t + 0.03}, {"net", "respawn"}});
  }
  steps.push_back({{"at", endAt}, {"quit", true}});
  return {{"seed", seed}, {"steps", steps}};
}

}  // namespace benchsupport
