#pragma once
// The interface's seams to the platform and to things that are not game components of their own:
// the master listener volume, opening an external address, the running platform, one-shot
// interface sounds and the balance-tampering guard. Each is a plain function pointer slot with a
// working default, so the menu and the HUD run headless and in tests without any of them, and the
// program (or a test) replaces a slot when the real service exists.
//
// Contract:
// - Defaults: the volume goes to engine::AudioListener (ListenerVolume() reads it back); an external
//   address is logged as "open external address: <url>" and remembered; the platform is not
//   Android; a sound is remembered by name and counted; the guard does nothing.
// - One set per world (InterfaceHooks::Of), made with the defaults on first use. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace game {

struct InterfaceHooks : public engine::System {
  InterfaceHooks();
  static InterfaceHooks& Of(engine::World& world);

  std::function<void(float volume)> setListenerVolume;
  std::function<void(std::string_view url)> openExternalAddress;
  std::function<void(engine::World&, std::string_view clip)> playSound;
  // Runs where the menu and the HUD notice a changed balance; may correct the saved balance.
  std::function<void(engine::World&)> moneyGuard;
  bool android = false;

  // What the defaults remember.
  std::string lastAddress;
  std::string lastSound;
  int sounds = 0;
};

// What the defaults remember (ListenerVolume: the engine's master volume).
float ListenerVolume();
const std::string& LastOpenedAddress(engine::World& world);
const std::string& LastInterfaceSound(engine::World& world);
int InterfaceSoundCount(engine::World& world);

// Shorthands used by the components.
void SetListenerVolume(engine::World& world, float volume);
void OpenExternalAddress(engine::World& world, std::string_view url);
void PlayInterfaceSound(engine::World& world, std::string_view clip);
void RunMoneyGuard(engine::World& world);

}  // namespace game
