/*
 * Plays the game's voices through SDL, or reports that no sound can be had. Each frame Submit
 * replaces the voice list from the main thread, while SDL's audio thread calls Mix through
 * Callback to fill buffers; one mutex guards that list. A voice plays its clip's samples when
 * there are any, and otherwise a synthetic sound picked from words in the clip's name.
 */
#include "render/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/core/log.h"

namespace render {

namespace {

constexpr int kRate = 44100;

// A synthesised voice: a tone with a pitch slide, plus noise, under a decaying envelope. Looping
// voices (engines, skids) hold their level instead of decaying.
struct Synth {
  // freq is in hertz, slide in hertz per second, decay is the exponent per second and length is in
  // seconds; tone and noise are mixing levels.
  float freq = 440, slide = 0, noise = 0, tone = 1, decay = 8, length = 0.3f;
};

// The first match wins, so the order of the tests matters: "rocket_explosion" gives the explosion,
// not the shot. A name without a match gives a short beep.
Synth SynthFor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
  if (has("explos") || has("boom")) return {60, -30, 1, 0.4f, 3, 1.2f};
  if (has("shot") || has("fire") || has("gun") || has("rocket") || has("shoot")) return {120, -200, 1, 0.3f, 18, 0.25f};
  if (has("engine") || has("motor")) return {55, 0, 0.15f, 1, 0, 1};
  if (has("skid") || has("tyre") || has("tire")) return {0, 0, 0.6f, 0, 0, 1};
  if (has("money") || has("coin") || has("cash")) return {880, 660, 0, 1, 6, 0.35f};
  if (has("hit") || has("punch") || has("fight")) return {90, -40, 0.7f, 0.6f, 25, 0.15f};
  if (has("step") || has("move") || has("foot")) return {60, 0, 0.5f, 0.2f, 40, 0.08f};
  if (has("reload") || has("change") || has("click") || has("button") || has("bullet")) return {1500, -800, 0.2f, 1, 40, 0.06f};
  return {440, 0, 0.1f, 1, 10, 0.2f};
}

struct Voice {
  uint64_t id = 0;
  engine::AudioClipRef clip;
  Synth synth;
  double position = 0;  // seconds into the clip
  float gain = 0, pitch = 1, phase = 0;
  bool loop = false;
  uint32_t rng = 12345;
};

// Whether a sound server or sound card is there at all. Asking SDL on a machine with neither (CI,
// containers) makes the ALSA library print a screenful of errors before it gives up.
bool AnyAudioDevice() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver) return true;
  if (std::getenv("PULSE_SERVER")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    if (fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec)) return true;
  }
  if (fs::exists("/run/pulse/native", ec)) return true;
  // With an error code passed in, a missing folder gives an empty loop instead of an exception.
  for (const auto& e : fs::directory_iterator("/dev/snd", ec)) {
    if (e.path().filename().string().rfind("pcm", 0) == 0) return true;
  }
  return false;
}

class SdlSound final : public SoundOutput {
 public:
  ~SdlSound() override {
    // Closing the device stops the callback before the mutex and voices it uses are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start() {
    if (!AnyAudioDevice()) {
      engine::log::Info("sound: no audio device; playing silently");
      return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::log::Info(std::string("sound: no audio (") + SDL_GetError() + "); playing silently");
      return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlSound::Callback;
    want.userdata = this;
    // The final 0 allows no changes to the format, so SDL converts if it must and Callback can
    // count on mono floats at kRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      engine::log::Info(std::string("sound: no audio device (") + SDL_GetError() + "); playing silently");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // Main thread, once a frame: the voices that should sound now. New ids start, known ids take
  // the new gain and pitch (their play position stays ours, so no clicks), missing ids stop.
  void Submit(const std::vector<engine::AudioVoiceMix>& mix) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Voice> next;
    next.reserve(mix.size());
    for (const engine::AudioVoiceMix& m : mix) {
      auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == m.id; });
      Voice v;
      if (it != voices_.end()) {
        // A known voice keeps its clip, phase and noise state too; the submitted clip and position
        // count only at the start.
        v = *it;
      } else {
        v.id = m.id;
        v.clip = m.clip;
        v.synth = SynthFor(m.clip ? m.clip->name : "");
        v.position = m.position;
        v.rng = uint32_t(m.id * 2654435761u) | 1u;
      }
      v.gain = std::clamp(m.gain, 0.0f, 1.0f);
      // The lower bound keeps the position moving, so a one-shot reaches its end.
      v.pitch = std::clamp(m.pitch, 0.1f, 4.0f);
      v.loop = m.loop;
      next.push_back(std::move(v));
    }
    voices_ = std::move(next);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlSound*>(self)->Mix(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
  }

  // Gives one value at the voice's position, which Mix then advances. The synthetic path also
  // steps phase and noise, so call it once per output sample.
  float Sample(Voice& v) {
    if (v.clip && v.clip->samples && v.clip->sampleRate > 0 && v.clip->channels > 0) {
      const auto& s = *v.clip->samples;
      size_t frames = s.size() / size_t(v.clip->channels);
      if (frames == 0) return 0;
      double f = v.position * v.clip->sampleRate;
      size_t i = size_t(f);
      if (i >= frames) {
        if (!v.loop) return 0;
        i %= frames;
      }
      // Takes the first channel only, with no interpolation: a 22050 Hz clip at 0.5 s reads frame
      // 11025.
      return s[i * size_t(v.clip->channels)];
    }
    const Synth& sy = v.synth;
    float t = float(v.position);
    float len = v.clip && v.clip->duration > 0 ? std::min(sy.length, v.clip->duration) : sy.length;
    if (!v.loop && t >= len) return 0;
    v.rng = v.rng * 1664525u + 1013904223u;
    float noise = float(v.rng >> 8) / float(1 << 24) * 2 - 1;
    // phase counts cycles, and the slide stops after one second. The explosion at 0.5 s runs at 60
    // - 15 = 45 Hz, about 0.001 cycle per sample.
    v.phase += (sy.freq + sy.slide * std::min(t, 1.0f)) * v.pitch / kRate;
    v.phase -= std::floor(v.phase);
    float tone = v.phase * 2 - 1;  // a saw: rougher, reads better than a sine on small speakers
    // The second factor ramps up over 2.5 ms (0.0025 * 400 = 1) to avoid a click at the start.
    float env = v.loop ? 1.0f : std::exp(-sy.decay * t) * std::min(1.0f, t * 400);
    return (tone * sy.tone + noise * sy.noise) * env;
  }

  void Mix(float* out, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(out, out + n, 0.0f);
    const double dt = 1.0 / kRate;
    for (Voice& v : voices_) {
      for (size_t i = 0; i < n; ++i) {
        // At a quarter each, four full-gain voices peaking at 1 just reach full scale; beyond that
        // the clamp below cuts in.
        out[i] += Sample(v) * v.gain * 0.25f;
        v.position += dt * v.pitch;
      }
    }
    for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::vector<Voice> voices_;
};

}  // namespace

std::shared_ptr<SoundOutput> SoundOutput::Open() {
  auto s = std::make_shared<SdlSound>();
  if (!s->Start()) return nullptr;
  return s;
}

}  // namespace render
