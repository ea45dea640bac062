#include "engine/audio/audio_system.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

AudioSystem& AudioSystem::Install(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  return *world.AddSystem(std::make_unique<AudioSystem>());
}

void AudioSystem::FrameStart(World& world) {
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) s->Sync();
}

void AudioSystem::FrameEnd(World& world) {
  if (output_) output_->Submit(Mix(world));
}

void AudioSystem::NoteStarted(const AudioSource& source, const AudioSource::Voice& voice) {
  AudioStarted e;
  e.time = source.world().time().time;
  e.clip = voice.clip ? voice.clip->name : std::string();
  e.object = source.gameObject()->name();
  e.oneShot = voice.oneShot;
  e.loop = voice.looping;
  e.volume = source.volume * voice.volumeScale;
  e.pitch = source.pitch;
  e.position = source.transform().position();
  log_.push_back(std::move(e));
  ++started_;
  while (log_.size() > kLogLimit) log_.pop_front();
}

int AudioSystem::CountStarted(const std::string& clip) const {
  int n = 0;
  for (const auto& e : log_) n += e.clip == clip;
  return n;
}

std::vector<AudioVoiceMix> AudioSystem::Mix(World& world) const {
  std::vector<AudioVoiceMix> out;
  float master = AudioListener::paused() ? 0.0f : AudioListener::volume();
  Vec3 ears{0};
  if (auto* l = world.FindObjectOfType<AudioListener>()) ears = l->transform().position();
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) {
    for (const AudioSource::Voice& v : s->voices()) {
      if (v.paused) continue;
      AudioVoiceMix m;
      m.id = v.id;
      m.clip = v.clip;
      m.position = v.position;
      m.gain = s->GainAt(ears, v.volumeScale) * master;
      m.pitch = s->pitch;
      m.loop = v.looping;
      out.push_back(std::move(m));
    }
  }
  return out;
}

}  // namespace engine
