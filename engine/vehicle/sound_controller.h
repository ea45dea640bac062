#pragma once
// SoundController: the car's engine and skid sounds, and the volumes and pitch the package
// derives from engine speed, throttle and wheel slip each frame. The audio side plays them.
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class SoundController : public Component {
 public:
  AudioClipRef engineThrottle;
  AudioClipRef skid;

  float engineVolume = 0;
  float enginePitch = 0.4f;
  float skidVolume = 0;

  void Update() override;
};

}  // namespace engine
