#pragma once
// AudioSource: a place that plays sounds (a person's body sounds, a car's engine).
//
//   clip, loop      the source's own sound; Play starts it from the beginning (restarting it if it
//                   plays), Stop ends it and every one-shot of this source, Pause / UnPause hold
//                   and resume it
//   PlayOneShot     plays a clip once over whatever plays, at volume * volumeScale; it does not
//                   touch `clip`
//   isPlaying()     the own sound or any one-shot is still sounding (not paused)
//   volume, pitch   0..1 and a speed factor (the sound lasts duration / |pitch|); read live, so an
//                   engine sound follows its pitch every frame
//   spatialBlend    0 = flat (UI), 1 = fully 3D: attenuated between minDistance and maxDistance by
//                   rolloffMode from the AudioListener
//   playOnAwake     plays `clip` when the source becomes enabled (off by default)
// Play positions advance with game time: a sound of d seconds started at time T has ended in
// every frame whose time is at or past T + d / |pitch| (a looping one never ends). The position is
// brought up to date when asked, so a source works with or without the AudioSystem installed; the
// system adds the log of started sounds and the voice list for the output. Disabling or destroying
// the source silences it.
//
// PlayClipAtPoint plays a clip from a new object "One shot audio" at a point, fully 3D, and
// destroys the object when the sound is over.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class World;

class AudioSource : public Component {
 public:
  enum class Rolloff { Logarithmic, Linear };

  AudioClipRef clip;
  bool loop = false;
  float volume = 1;
  float pitch = 1;
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;
  Rolloff rolloffMode = Rolloff::Logarithmic;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  bool isPlaying() const;
  bool paused() const { return main_.active && main_.paused; }
  // Seconds into the own sound (0 when it is not playing).
  float time() const;

  static AudioSource* PlayClipAtPoint(World& world, const AudioClipRef& clip, const Vec3& position,
                                      float volume = 1);

  // What the output hears of one voice: the source's volume and 3D attenuation from a listener at
  // listenerPosition (ignored for spatialBlend 0), without the master volume.
  float GainAt(const Vec3& listenerPosition, float volumeScale = 1) const;

  struct Voice {
    uint64_t id = 0;
    AudioClipRef clip;
    double position = 0;  // seconds into the clip
    double syncedAt = 0;  // game time at which position was last brought up to date
    float volumeScale = 1;
    bool oneShot = false;
    bool looping = false;
    bool paused = false;
    bool active = false;
  };
  // Brings every voice up to date and drops the ones that ended (the AudioSystem calls this once a
  // frame; reading isPlaying does not need it).
  void Sync();
  // The live voices (own sound first), up to date as of now.
  std::vector<Voice> voices() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Voice StartVoice(const AudioClipRef& c, bool oneShot, float volumeScale);
  double Now() const;
  double PositionOf(const Voice& v) const;
  bool Ended(const Voice& v) const;
  void Note(const Voice& v);

  Voice main_;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
