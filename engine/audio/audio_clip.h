#pragma once
// AudioClip: a sound asset, registered under its resource path ("Sound/SndNoBullet") with a
// duration in seconds. Sources hold clips by shared pointer (AudioClipRef), so re-registering a
// path never pulls a clip out from under a playing voice. Samples are optional: the headless game
// needs only the duration; the window's audio back end may fill or load them by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

struct AudioClip {
  std::string name;       // the resource path
  float duration = 0;     // seconds at pitch 1
  int sampleRate = 0;     // 0: no samples attached
  int channels = 0;
  std::shared_ptr<const std::vector<float>> samples;  // interleaved, -1..1
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// Registers a clip under `path` (its name becomes the path). A duration that is not a positive
// number is stored as 0: such a clip starts and ends in the same frame.
AudioClipRef RegisterAudioClip(Resources& resources, std::string path, float duration);
AudioClipRef RegisterAudioClip(Resources& resources, AudioClip clip);
// The clip under `path`; nullptr and a warning on the log when there is none.
AudioClipRef LoadAudioClip(const Resources& resources, std::string_view path);

}  // namespace engine
