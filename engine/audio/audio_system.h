#pragma once
// AudioSystem: the headless mixer record of a world. Install it once (AudioSystem::Install).
//   FrameStart  brings every source's play positions up to date and drops ended voices
//   log()       every sound started (Play, PlayOneShot, PlayClipAtPoint), oldest first, with the
//               game time, the clip, the source's object and what it was started with; the newest
//               kLogLimit entries are kept, startedCount() counts them all (tests, dumps)
//   Mix()       every voice that sounds now, with its gain (source volume, 3D attenuation from the
//               first active AudioListener, master volume) and pitch: what an output should play
//   SetOutput   an output (the window's SDL2 audio) that receives Mix() at the end of each frame,
//               on the main thread; it copies what it needs to its own thread
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/system.h"
#include "engine/math/math.h"

namespace engine {

class AudioSource;
class World;

struct AudioStarted {
  double time = 0;
  std::string clip;     // resource path
  std::string object;   // name of the source's object
  bool oneShot = false;
  bool loop = false;
  float volume = 1;     // source volume times the one-shot's scale
  float pitch = 1;
  Vec3 position{0};
};

struct AudioVoiceMix {
  uint64_t id = 0;       // stable for the life of the voice
  AudioClipRef clip;
  double position = 0;   // seconds into the clip
  float gain = 1;        // 0..1, everything applied
  float pitch = 1;
  bool loop = false;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Submit(const std::vector<AudioVoiceMix>& voices) = 0;
};

class AudioSystem : public System {
 public:
  static constexpr size_t kLogLimit = 1000;

  static AudioSystem& Install(World& world);

  void FrameStart(World& world) override;
  void FrameEnd(World& world) override;

  const std::deque<AudioStarted>& log() const { return log_; }
  uint64_t startedCount() const { return started_; }
  void ClearLog() { log_.clear(); }
  // How many logged starts used this clip path.
  int CountStarted(const std::string& clip) const;

  std::vector<AudioVoiceMix> Mix(World& world) const;
  void SetOutput(std::shared_ptr<AudioOutput> output) { output_ = std::move(output); }

  // Called by AudioSource when a voice starts.
  void NoteStarted(const AudioSource& source, const AudioSource::Voice& voice);

  // Enabled sources register here (AudioSource::OnEnable / OnDisable), so a frame walks the
  // sources and not every component of the world.
  void Track(AudioSource* source);
  void Untrack(AudioSource* source);

 private:
  std::vector<AudioSource*> LiveSources() const;
  std::vector<Ref<AudioSource>> sources_;
  std::deque<AudioStarted> log_;
  uint64_t started_ = 0;
  std::shared_ptr<AudioOutput> output_;
};

}  // namespace engine
