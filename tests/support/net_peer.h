#pragma once
// One process of a networked test, in this test's own process: a World with its NetSystem, an
// empty "Menu" scene (loaded) and a "Map" with a ground object, and the two spawnable templates
// "Test/Player" (also the player template) and "Test/Car", built by the caller's factories. The
// engine's and the game's networking tests wrap it with their own entity types.
#include <utility>

#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"

namespace testsupport {

struct NetPeer {
  engine::World world;
  engine::net::NetSystem& net;

  NetPeer(engine::Resources::Factory player, engine::Resources::Factory car)
      : net(engine::net::NetSystem::Of(world)) {
    world.RegisterScene("Menu", [](engine::World&) {});
    world.RegisterScene("Map", [](engine::World& w) { w.CreateObject("Ground"); });
    world.resources().RegisterTemplate("Test/Player", std::move(player));
    world.resources().RegisterTemplate("Test/Car", std::move(car));
    world.LoadSceneNow(0);
    net.RegisterSpawnable("Test/Player");
    net.RegisterSpawnable("Test/Car");
    net.playerTemplate = "Test/Player";
    net.onlineScene = "Map";
  }
  void Frame() { world.Frame(0.02f); }
};

}  // namespace testsupport
