/*
 * Gathers the voices of the enabled sources each frame and hands them to an output as one flat
 * list. Sources come in through Track and are held as weak references; FrameStart syncs them, and
 * FrameEnd mixes them only when an output is set. The log of started sounds is filled separately
 * by NoteStarted and has no effect on the mix.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

AudioSystem& AudioSystem::Install(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  AudioSystem* sys = world.AddSystem(std::make_unique<AudioSystem>());
  // Sources enabled before the system existed register now.
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) sys->Track(s);
  return *sys;
}

void AudioSystem::Track(AudioSource* source) {
  // A source listed twice would have its voices mixed twice, so a repeated Track does nothing.
  for (auto& r : sources_) {
    if (r.Get() == source) return;
  }
  sources_.push_back(source);
}

void AudioSystem::Untrack(AudioSource* source) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [source](const Ref<AudioSource>& r) { return !r || r.Get() == source; }),
                 sources_.end());
}

std::vector<AudioSource*> AudioSystem::LiveSources() const {
  std::vector<AudioSource*> out;
  out.reserve(sources_.size());
  for (const auto& r : sources_) {
    if (AudioSource* s = r.Get(); s && s->isActiveAndEnabled()) out.push_back(s);
  }
  return out;
}

void AudioSystem::FrameStart(World&) {
  // Drop the sources destroyed since the last frame.
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return !r; }),
                 sources_.end());
  for (AudioSource* s : LiveSources()) s->Sync();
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
  // Trimming the log does not lower this total, nor does ClearLog: after 1001 starts the log holds
  // at most 1000 entries and started_ is 1001.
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
  // A paused listener sets every gain to 0 but keeps the voices in the list, while a voice paused
  // on its own is skipped below.
  float master = AudioListener::paused() ? 0.0f : AudioListener::volume();
  Vec3 ears{0};
  // When no listener is found, the ears stay at the origin.
  if (auto* l = world.FindObjectOfType<AudioListener>()) ears = l->transform().position();
  for (AudioSource* s : LiveSources()) {
    for (const AudioSource::Voice& v : s->voices()) {
      if (v.paused) continue;
      AudioVoiceMix m;
      m.id = v.id;
      m.clip = v.clip;
      m.position = v.position;
      // A source gain of 0.5 under a master of 0.8 gives 0.4.
      m.gain = s->GainAt(ears, v.volumeScale) * master;
      m.pitch = s->pitch;
      m.loop = v.looping;
      out.push_back(std::move(m));
    }
  }
  return out;
}

}  // namespace engine
