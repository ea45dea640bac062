#pragma once
// Per-world services: state that belongs to one World (a registry, a bound store, the language),
// never to the process, so two worlds in one program (the in-process tests with several peers, a
// host next to its clients) never see each other's players or texts.
//
// A service is an engine::System (it may leave every frame hook empty) that the World owns and
// destroys with itself. Its class offers `static T& Of(engine::World&)`, written with ServiceOf:
// the first call creates it, later calls return the same one.
//
//   class GameManager : public engine::System {
//    public:
//     static GameManager& Of(engine::World& world) { return engine::ServiceOf<GameManager>(world); }
//   };
#include <memory>
#include <type_traits>

#include "engine/core/world.h"

namespace engine {

template <class T>
T& ServiceOf(World& world) {
  static_assert(std::is_base_of_v<System, T>, "a per-world service is an engine::System");
  if (T* s = world.GetSystem<T>()) return *s;
  if constexpr (std::is_constructible_v<T, World&>) {
    return *world.AddSystem(std::make_unique<T>(world));
  } else {
    return *world.AddSystem(std::make_unique<T>());
  }
}

}  // namespace engine
