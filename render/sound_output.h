#pragma once
// SoundOutput: the window's speaker. Opens an SDL2 audio device when one exists (nullptr and one
// log line otherwise: the game is then silent and nothing else changes). It is the engine audio
// system's output: each frame it receives the voices that sound now (clip, position, gain with the
// listener volume applied, pitch, loop) and plays them on SDL's audio thread, which only ever sees
// this copy, never a scene object. Clips that carry samples play those; the others get a simple
// synthesised sound chosen from the clip's name (shots crack, engines hum, money chimes).
#include <memory>

#include "engine/audio/audio_system.h"

namespace render {

class SoundOutput : public engine::AudioOutput {
 public:
  static std::shared_ptr<SoundOutput> Open();
  ~SoundOutput() override = default;
};

}  // namespace render
