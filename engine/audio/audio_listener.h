#pragma once
// AudioListener: the ears of the scene (a component on the main camera) and the master volume.
// The master volume is one value for the whole process, as the device has one output: 0 mutes
// everything (a dedicated server), 1 is full volume; values are clamped to 0..1 and NaN reads as
// 0. It is safe to read from the audio thread.
#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
 public:
  static float volume();
  static void SetVolume(float v);
  static bool paused();
  static void SetPaused(bool p);
};

}  // namespace engine
