#include "game/ui/interface_hooks.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"

namespace game {

namespace {

struct Remembered {
  std::string address;
  std::string sound;
  int sounds = 0;
};

Remembered& Memory() {
  static Remembered m;
  return m;
}

InterfaceHooks Defaults() {
  InterfaceHooks h;
  h.setListenerVolume = [](float v) { engine::AudioListener::SetVolume(v); };
  h.openExternalAddress = [](std::string_view url) {
    Memory().address = std::string(url);
    engine::log::Info("open external address: " + std::string(url));
  };
  h.playSound = [](engine::World&, std::string_view clip) {
    Memory().sound = std::string(clip);
    ++Memory().sounds;
  };
  h.moneyGuard = [](engine::World&) {};
  h.android = false;
  return h;
}

}  // namespace

InterfaceHooks& InterfaceHooks::Get() {
  static InterfaceHooks hooks = Defaults();
  return hooks;
}

void InterfaceHooks::Reset() {
  Get() = Defaults();
  Memory() = Remembered{};
}

float ListenerVolume() { return engine::AudioListener::volume(); }
const std::string& LastOpenedAddress() { return Memory().address; }
const std::string& LastInterfaceSound() { return Memory().sound; }
int InterfaceSoundCount() { return Memory().sounds; }

void SetListenerVolume(float volume) {
  if (auto& f = InterfaceHooks::Get().setListenerVolume) f(volume);
}

void OpenExternalAddress(std::string_view url) {
  if (auto& f = InterfaceHooks::Get().openExternalAddress) f(url);
}

void PlayInterfaceSound(engine::World& world, std::string_view clip) {
  if (auto& f = InterfaceHooks::Get().playSound) f(world, clip);
}

void RunMoneyGuard(engine::World& world) {
  if (auto& f = InterfaceHooks::Get().moneyGuard) f(world);
}

}  // namespace game
