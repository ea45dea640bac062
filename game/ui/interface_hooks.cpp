/*
 * Fills the replaceable slots with defaults and forwards the interface's calls to whatever each
 * slot holds at that moment. The defaults for addresses and sounds record into the same per-world
 * object that the Last... and count functions read.
 */
#include "game/ui/interface_hooks.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/core/service.h"

namespace game {

// Two defaults capture this and write to its fields, so a copied set would still record into the
// original.
InterfaceHooks::InterfaceHooks() {
  setListenerVolume = [](float v) { engine::AudioListener::SetVolume(v); };
  openExternalAddress = [this](std::string_view url) {
    lastAddress = std::string(url);
    engine::log::Info("open external address: " + std::string(url));
  };
  playSound = [this](engine::World&, std::string_view clip) {
    lastSound = std::string(clip);
    ++sounds;
  };
  moneyGuard = [](engine::World&) {};
}

InterfaceHooks& InterfaceHooks::Of(engine::World& world) { return engine::ServiceOf<InterfaceHooks>(world); }

// Reads the engine directly, so a replaced volume slot that does not pass the value on leaves this
// unchanged.
float ListenerVolume() { return engine::AudioListener::volume(); }
const std::string& LastOpenedAddress(engine::World& world) { return InterfaceHooks::Of(world).lastAddress; }
const std::string& LastInterfaceSound(engine::World& world) { return InterfaceHooks::Of(world).lastSound; }
int InterfaceSoundCount(engine::World& world) { return InterfaceHooks::Of(world).sounds; }

void SetListenerVolume(engine::World& world, float volume) {
  // An emptied slot is skipped here and in the functions below, because calling an empty
  // std::function throws.
  if (auto& f = InterfaceHooks::Of(world).setListenerVolume) f(volume);
}

void OpenExternalAddress(engine::World& world, std::string_view url) {
  if (auto& f = InterfaceHooks::Of(world).openExternalAddress) f(url);
}

void PlayInterfaceSound(engine::World& world, std::string_view clip) {
  if (auto& f = InterfaceHooks::Of(world).playSound) f(world, clip);
}

void RunMoneyGuard(engine::World& world) {
  if (auto& f = InterfaceHooks::Of(world).moneyGuard) f(world);
}

}  // namespace game
