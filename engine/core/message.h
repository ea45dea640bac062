#pragma once
// The argument of a by-name message ("ApplyDamage" with an int). A component answers a message by
// overriding Component::OnMessage; an object forwards it to each of its components in order.
#include <string>
#include <variant>

namespace engine {

using MessageArg = std::variant<std::monostate, int, float, std::string>;

inline int MessageInt(const MessageArg& a, int fallback = 0) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  return fallback;
}

}  // namespace engine
