#pragma once
// SoundOutput: the window's speaker. Opens an SDL2 audio device when one exists (nullptr and one
// log line otherwise: the game is then silent and nothing else changes). Each frame Update reads
// what the world's audio model wants played and mixes simple synthesised voices for it on SDL's
// audio thread; that thread only ever sees the voice list, never a scene object.
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace render {

class SoundOutput {
 public:
  static std::unique_ptr<SoundOutput> Open();
  virtual ~SoundOutput() = default;
  virtual void Update(engine::World& world) = 0;
  // A short synthesised sound chosen from the clip's name (shots crack, money chimes, ...).
  virtual void PlayOneShot(const std::string& clipName, float volume) = 0;
  virtual void SetMasterVolume(float volume) = 0;
};

}  // namespace render
