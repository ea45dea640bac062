/*
 * Keeps the process-wide master volume and pause flag in atomics, so that threads can share them.
 */
#include "engine/audio/audio_listener.h"

#include <atomic>
#include <cmath>

namespace engine {

namespace {
std::atomic<float> g_volume{1.0f};
std::atomic<bool> g_paused{false};
}  // namespace

float AudioListener::volume() { return g_volume.load(std::memory_order_relaxed); }

void AudioListener::SetVolume(float v) {
  // NaN would pass both range tests unchanged, so it is checked for explicitly.
  if (std::isnan(v) || v < 0) v = 0;
  if (v > 1) v = 1;
  g_volume.store(v, std::memory_order_relaxed);
}

bool AudioListener::paused() { return g_paused.load(std::memory_order_relaxed); }
void AudioListener::SetPaused(bool p) { g_paused.store(p, std::memory_order_relaxed); }

}  // namespace engine
