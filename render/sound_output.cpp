#include "render/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/core/log.h"

namespace render {

namespace {

constexpr int kRate = 44100;

// A synthesised voice: a tone with a pitch slide, plus noise, under a decaying envelope.
struct Voice {
  float freq = 440, slide = 0, noise = 0, tone = 1, decay = 8, volume = 1;
  float length = 0.3f, t = 0, phase = 0;
  uint32_t rng = 12345;
};

Voice VoiceFor(std::string name, float volume) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  Voice v;
  v.volume = volume;
  auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
  if (has("shot") || has("fire") || has("gun") || has("explos") || has("rocket")) {
    v = {120, -200, 1, 0.3f, has("explos") ? 3.0f : 18.0f, volume, has("explos") ? 1.2f : 0.25f};
  } else if (has("money") || has("coin") || has("cash")) {
    v = {880, 660, 0, 1, 6, volume, 0.35f};
  } else if (has("hit") || has("punch") || has("fight")) {
    v = {90, -40, 0.7f, 0.6f, 25, volume, 0.15f};
  } else if (has("step") || has("move") || has("foot")) {
    v = {60, 0, 0.5f, 0.2f, 40, volume * 0.5f, 0.08f};
  } else if (has("reload") || has("change") || has("click") || has("button")) {
    v = {1500, -800, 0.2f, 1, 40, volume * 0.6f, 0.06f};
  } else {
    v = {440, 0, 0.1f, 1, 10, volume * 0.6f, 0.2f};
  }
  return v;
}

class SdlSound final : public SoundOutput {
 public:
  ~SdlSound() override {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Start() {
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
      engine::log::Info(std::string("sound: no audio device (") + SDL_GetError() + "); playing silently");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Update(engine::World&) override {}

  void PlayOneShot(const std::string& clip, float volume) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (voices_.size() < 32) voices_.push_back(VoiceFor(clip, volume));
  }

  void SetMasterVolume(float v) override {
    std::lock_guard<std::mutex> lock(mutex_);
    master_ = std::clamp(v, 0.0f, 1.0f);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlSound*>(self)->Mix(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
  }

  void Mix(float* out, size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(out, out + n, 0.0f);
    const float dt = 1.0f / kRate;
    for (Voice& v : voices_) {
      for (size_t i = 0; i < n && v.t < v.length; ++i) {
        v.rng = v.rng * 1664525u + 1013904223u;
        float noise = float(v.rng >> 8) / float(1 << 24) * 2 - 1;
        v.phase += (v.freq + v.slide * v.t) * dt;
        float tone = std::sin(v.phase * 2 * 3.14159265f);
        float env = std::exp(-v.decay * v.t) * std::min(1.0f, v.t * 400);
        out[i] += (tone * v.tone + noise * v.noise) * env * v.volume * 0.3f * master_;
        v.t += dt;
      }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.t >= v.length; }),
                  voices_.end());
    for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::vector<Voice> voices_;
  float master_ = 1;
};

}  // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open() {
  auto s = std::make_unique<SdlSound>();
  if (!s->Start()) return nullptr;
  return s;
}

}  // namespace render
