/*
 * Tracks what a source is playing by arithmetic on world time, without touching samples. A voice
 * stores a position and the time at which it was true, and PositionOf derives the current place
 * from those two and the pitch. Play fills the main voice and PlayOneShot adds to a list beside
 * it; both report the new voice to the world's AudioSystem if there is one. Sync moves stored
 * positions up to the present and drops ended voices, while voices returns a snapshot and changes
 * nothing. GainAt works out the loudness for a given listener position.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
uint64_t g_nextVoiceId = 1;  // main thread only, like every scene object

float Vol01(float v) { return std::isnan(v) ? 0 : Clamp01(v); }
}  // namespace

double AudioSource::Now() const { return world().time().time; }

double AudioSource::PositionOf(const Voice& v) const {
  if (!v.active || v.paused) return v.position;
  double p = std::fabs(static_cast<double>(pitch));
  if (!std::isfinite(p)) p = 0;
  // The present pitch applies to the whole span since syncedAt. With position 2, a sync at 10 s,
  // pitch -1.5 and the time at 12 s, the result is 2 + 2 * 1.5 = 5. Loops are not wrapped here;
  // callers do that.
  return v.position + (Now() - v.syncedAt) * p;
}

bool AudioSource::Ended(const Voice& v) const {
  if (!v.active) return true;
  if (v.looping) return false;
  double length = v.clip ? v.clip->duration : 0;
  return PositionOf(v) >= length;
}

AudioSource::Voice AudioSource::StartVoice(const AudioClipRef& c, bool oneShot, float volumeScale) {
  Voice v;
  v.id = g_nextVoiceId++;
  v.clip = c;
  v.syncedAt = Now();
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  // The loop setting is copied at the start, so changing it later does not affect a voice already
  // playing.
  v.looping = !oneShot && loop;
  v.active = true;
  Note(v);
  return v;
}

void AudioSource::Note(const Voice& v) {
  if (auto* system = world().GetSystem<AudioSystem>()) system->NoteStarted(*this, v);
}

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  main_ = StartVoice(clip, false, 1);
}

void AudioSource::Stop() {
  main_ = Voice{};
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (!main_.active || main_.paused) return;
  // Taken before paused is set, since PositionOf returns the stored value for a paused voice.
  main_.position = PositionOf(main_);
  main_.syncedAt = Now();
  main_.paused = true;
}

void AudioSource::UnPause() {
  if (!main_.active || !main_.paused) return;
  main_.paused = false;
  // Restarting the span here keeps the paused time out of the position.
  main_.syncedAt = Now();
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  oneShots_.push_back(StartVoice(oneShot, true, volumeScale));
}

bool AudioSource::isPlaying() const {
  if (main_.active && !main_.paused && !Ended(main_)) return true;
  for (const Voice& v : oneShots_) {
    if (!Ended(v)) return true;
  }
  return false;
}

float AudioSource::time() const {
  if (!main_.active || Ended(main_)) return 0;
  double p = PositionOf(main_);
  double length = main_.clip ? main_.clip->duration : 0;
  // A looping 4 s clip at position 9 reports 1.
  if (main_.looping && length > 0) p = std::fmod(p, length);
  return static_cast<float>(p);
}

void AudioSource::Sync() {
  auto bring = [&](Voice& v) {
    if (!v.active) return;
    // Computed before syncedAt moves; the other order would lose the time elapsed since the last
    // sync.
    v.position = PositionOf(v);
    v.syncedAt = Now();
    double length = v.clip ? v.clip->duration : 0;
    if (v.looping && length > 0 && v.position >= length) v.position = std::fmod(v.position, length);
  };
  if (main_.active && Ended(main_)) main_ = Voice{};
  bring(main_);
  std::erase_if(oneShots_, [&](const Voice& v) { return Ended(v); });
  for (Voice& v : oneShots_) bring(v);
}

std::vector<AudioSource::Voice> AudioSource::voices() const {
  std::vector<Voice> out;
  auto add = [&](const Voice& v) {
    if (Ended(v)) return;
    Voice copy = v;
    copy.position = PositionOf(v);
    double length = v.clip ? v.clip->duration : 0;
    if (copy.looping && length > 0) copy.position = std::fmod(copy.position, length);
    out.push_back(copy);
  };
  if (main_.active) add(main_);
  for (const Voice& v : oneShots_) add(v);
  return out;
}

float AudioSource::GainAt(const Vec3& listener, float volumeScale) const {
  if (mute) return 0;
  float gain = Vol01(volume) * (std::isnan(volumeScale) ? 0 : std::max(0.0f, volumeScale));
  float blend = Vol01(spatialBlend);
  if (blend <= 0) return gain;
  float d = Distance(transform().position(), listener);
  float lo = std::max(0.0f, minDistance), hi = std::max(lo, maxDistance);
  float att = 1;
  if (rolloffMode == Rolloff::Linear) {
    // With distances 1 and 11, a listener at 6 gets 0.5; equal distances turn the slope into a
    // cut-off and avoid a division by zero.
    att = hi > lo ? 1 - Clamp01((d - lo) / (hi - lo)) : (d <= lo ? 1.0f : 0.0f);
  } else {
    // With lo 2 and hi 10, a distance of 8 gives 0.25, and 10 or more gives 0.2.
    att = d <= lo || lo <= 0 ? 1.0f : lo / d;
    if (d > hi) att = hi > 0 ? lo / hi : 0;  // holds its level beyond the far distance
  }
  return gain * (1 - blend + blend * att);
}

void AudioSource::OnEnable() {
  if (auto* sys = world().GetSystem<AudioSystem>()) sys->Track(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (auto* sys = world().GetSystem<AudioSystem>()) sys->Untrack(this);
}

AudioSource* AudioSource::PlayClipAtPoint(World& world, const AudioClipRef& c, const Vec3& position, float vol) {
  if (!c) return nullptr;
  GameObject* o = world.CreateObject("One shot audio");
  o->transform().SetPosition(position);
  AudioSource* s = o->AddComponent<AudioSource>();
  s->clip = c;
  s->volume = vol;
  s->spatialBlend = 1;
  s->Play();
  // The object is due to be destroyed after the clip's length, so the returned pointer must not be
  // kept beyond that.
  world.Destroy(o, c->duration);
  return s;
}

}  // namespace engine
