/*
 * Keeps the table from actions to key names and answers input questions through it. The
 * constructor fills in every action; ApplyJson and ApplySettings only replace keys of actions
 * already there. Held, Down and Up look the key up and ask Input, and the two axis methods combine
 * Held results into a stick deflection.
 */
#include "engine/visual/key_bindings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/settings/settings.h"

namespace engine {

KeyBindings::KeyBindings() {
  // Two actions may share a key, such as MoveForward and Throttle on W, because lookups go from
  // action to key only.
  keys_ = {
      {"MoveForward", "W"}, {"MoveBack", "S"}, {"MoveLeft", "A"}, {"MoveRight", "D"},
      {"LookUp", "UpArrow"}, {"LookDown", "DownArrow"}, {"LookLeft", "LeftArrow"},
      {"LookRight", "RightArrow"}, {"Jump", "Space"}, {"Crouch", "C"}, {"Punch", "Mouse0"},
      {"Weapon", "Q"}, {"Vehicle", "F"}, {"Medicine", "H"}, {"CursorLock", "L"},
      {"Throttle", "W"}, {"Brake", "S"}, {"SteerLeft", "A"}, {"SteerRight", "D"},
      {"HandBrake", "Space"}, {"Clutch", "X"}, {"StartEngine", "I"}, {"reverse", "R"},
      {"neutral", "N"}, {"first", "Alpha1"}, {"second", "Alpha2"}, {"third", "Alpha3"},
      {"fourth", "Alpha4"}, {"fifth", "Alpha5"}, {"sixth", "Alpha6"},
  };
}

const std::string& KeyBindings::Key(std::string_view action) const {
  // Static, so the reference returned for an unknown action stays valid.
  static const std::string none;
  auto it = keys_.find(action);
  return it == keys_.end() ? none : it->second;
}

bool KeyBindings::Set(std::string_view action, std::string key) {
  auto it = keys_.find(action);
  if (it == keys_.end()) return false;
  it->second = std::move(key);
  return true;
}

int KeyBindings::ApplyJson(std::string_view text, std::string_view origin) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and ends in the warning below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    log::Warning(std::string("keys: ") + std::string(origin) + " is not a JSON object; default keys kept");
    return 0;
  }
  int applied = 0;
  for (auto& [action, value] : j.items()) {
    if (!value.is_string()) {
      log::Warning("keys: " + action + " in " + std::string(origin) + " is not a text; ignored");
    } else if (!Set(action, value.get<std::string>())) {
      log::Warning("keys: unknown action " + action + " in " + std::string(origin) + "; ignored");
    } else {
      ++applied;
    }
  }
  return applied;
}

int KeyBindings::ApplySettings(const Settings& settings) {
  int applied = 0;
  for (auto& [action, key] : keys_) {
    std::string path = "keys." + action;
    if (!settings.Has(path)) continue;
    // The present key is passed as the fallback value.
    key = settings.GetString(path, key);
    ++applied;
  }
  return applied;
}

bool KeyBindings::Held(const Input& in, std::string_view a) const {
  const std::string& k = Key(a);
  // An action without a key name is never held.
  return !k.empty() && in.GetKey(k);
}
bool KeyBindings::Down(const Input& in, std::string_view a) const {
  const std::string& k = Key(a);
  return !k.empty() && in.GetKeyDown(k);
}
bool KeyBindings::Up(const Input& in, std::string_view a) const {
  const std::string& k = Key(a);
  return !k.empty() && in.GetKeyUp(k);
}

namespace {
Vec2 Disc(Vec2 v) {
  float l = glm::length(v);
  // Shortens only what lies outside the unit circle: (1, 1) becomes about (0.71, 0.71), while
  // (0.3, 0) stays.
  return l > 1 ? v / l : v;
}
}  // namespace

Vec2 KeyBindings::MoveAxis(const Input& in) const {
  // Opposite keys held together cancel to 0.
  Vec2 v(float(Held(in, "MoveRight")) - float(Held(in, "MoveLeft")),
         float(Held(in, "MoveForward")) - float(Held(in, "MoveBack")));
  return Disc(v);
}

Vec2 KeyBindings::LookAxis(const Input& in, float mouseScale) const {
  Vec2 v(float(Held(in, "LookRight")) - float(Held(in, "LookLeft")),
         float(Held(in, "LookUp")) - float(Held(in, "LookDown")));
  if (in.cursorLocked()) {
    Vec2 d = in.pointerDelta() * mouseScale;
    v += Vec2(d.x, -d.y);  // screen y runs down; looking up is positive
  }
  // Each axis is limited before the length is, so a fast mouse does not drown the other axis: (3,
  // 0.5) becomes (1, 0.5), then about (0.89, 0.45).
  return Disc(Vec2(Clamp(v.x, -1, 1), Clamp(v.y, -1, 1)));
}

}  // namespace engine
