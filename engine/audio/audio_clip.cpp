/*
 * Stores sounds in the resource table under their path and hands them out as shared, read-only
 * pointers.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

AudioClipRef RegisterAudioClip(Resources& resources, AudioClip clip) {
  // The negated test also catches NaN, for which the > comparison is false; infinity needs the
  // second test.
  if (!(clip.duration > 0) || !std::isfinite(clip.duration)) clip.duration = 0;
  auto ref = std::make_shared<const AudioClip>(std::move(clip));
  resources.RegisterAsset(ref->name, ref);
  return ref;
}

AudioClipRef RegisterAudioClip(Resources& resources, std::string path, float duration) {
  AudioClip c;
  c.name = std::move(path);
  c.duration = duration;
  return RegisterAudioClip(resources, std::move(c));
}

AudioClipRef LoadAudioClip(const Resources& resources, std::string_view path) {
  if (const auto* ref = resources.GetAsset<AudioClipRef>(path)) return *ref;
  log::Warning("Audio: no sound \"" + std::string(path) + "\"");
  return nullptr;
}

}  // namespace engine
