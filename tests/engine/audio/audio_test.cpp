// Audio sources as game time sees them: one-shots end after their duration, loops never do, the
// mixer record logs what started, the master volume scales every voice.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Gives each test a fresh world with the mixer, two registered clips (0.5 s and 2 s) and one
// source on "Player 1". The mixer is installed before the clips and the source are made.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The master volume is static and outlives the world, so it is reset here and again in
    // TearDown. Otherwise a test that changes it would alter the gains of later ones.
    AudioListener::SetVolume(1);
    mixer = &AudioSystem::Install(world);
    step = RegisterAudioClip(world.resources(), "Sound/Player/SndMove", 0.5f);
    engine = RegisterAudioClip(world.resources(), "Sound/Engine", 2);
    body = world.CreateObject("Player 1");
    source = body->AddComponent<AudioSource>();
  }
  void TearDown() override { AudioListener::SetVolume(1); }
  // A frame of 0.125 s is exact in binary, so clip ends fall exactly on frame borders: 0.5 s is 4
  // frames and 2 s is 16.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.125f);
  }

  World world;
  AudioSystem* mixer = nullptr;
  AudioClipRef step, engine;
  GameObject* body = nullptr;
  AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioTest, OneShotEndsInTheFirstFrameAtOrPastItsDuration) {
  Frames(1);
  source->PlayOneShot(step);
  EXPECT_TRUE(source->isPlaying());
  Frames(3);  // 0.375 s
  EXPECT_TRUE(source->isPlaying());
  Frames(1);  // 0.5 s
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->voices().empty());

  // The clip now lasts 0.5 / 2 = 0.25 s, which is two frames: still playing after the first, ended
  // by the second.
  source->pitch = 2;  // twice as fast, half as long
  source->PlayOneShot(step);
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  Frames(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OwnClipLoopsUntilStoppedAndPauseHoldsItsPlace) {
  source->clip = engine;
  source->loop = true;
  source->Play();
  Frames(40);  // 5 s of a 2 s loop
  EXPECT_TRUE(source->isPlaying());
  // The place wraps at the clip length: 5 s less two full loops of 2 s leaves 1 s.
  EXPECT_NEAR(source->time(), 1.0f, 1e-4);
  source->Pause();
  Frames(4);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.0f, 1e-4);
  source->UnPause();
  Frames(2);
  // Only the two frames after UnPause count, 1 + 2 * 0.125 = 1.25. The four paused frames add
  // nothing.
  EXPECT_NEAR(source->time(), 1.25f, 1e-4);
  source->PlayOneShot(step);
  source->Stop();  // ends the one-shot too
  EXPECT_FALSE(source->isPlaying());

  source->loop = false;
  source->Play();
  // 16 frames are 2 s, exactly the clip's length, and reaching the end is enough to stop a clip
  // that does not loop.
  Frames(16);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, MixerLogsEveryStartAndPlayClipAtPointCleansUp) {
  source->volume = 0.5f;
  source->PlayOneShot(step, 0.5f);
  source->clip = engine;
  source->Play();
  AudioSource* boom = AudioSource::PlayClipAtPoint(world, step, {10, 0, 5});
  ASSERT_NE(boom, nullptr);
  ASSERT_EQ(mixer->log().size(), 3u);
  EXPECT_EQ(mixer->log()[0].clip, "Sound/Player/SndMove");
  EXPECT_EQ(mixer->log()[0].object, "Player 1");
  EXPECT_TRUE(mixer->log()[0].oneShot);
  // The logged volume is the source's volume times the one-shot's own scale, 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(mixer->log()[0].volume, 0.25f);
  EXPECT_EQ(mixer->log()[2].object, "One shot audio");
  EXPECT_EQ(mixer->log()[2].position, Vec3(10, 0, 5));
  // Counts by clip name over all sources: the one-shot on the player and the one at a point. The
  // engine clip is the third log entry but not part of this count.
  EXPECT_EQ(mixer->CountStarted("Sound/Player/SndMove"), 2);

  // The temporary object has to outlive its 0.5 s sound: it is still there at 0.375 s and gone
  // once the fourth frame ends.
  Frames(3);
  EXPECT_NE(world.Find("One shot audio"), nullptr);
  Frames(1);
  EXPECT_EQ(world.Find("One shot audio"), nullptr);
}

TEST_F(AudioTest, MasterVolumeAndDistanceScaleEveryVoice) {
  AudioListener::SetVolume(0.37f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.37f);
  GameObject* ears = world.CreateObject("Main Camera");
  ears->AddComponent<AudioListener>();

  source->clip = engine;
  source->loop = true;
  source->spatialBlend = 1;
  source->rolloffMode = AudioSource::Rolloff::Linear;
  source->minDistance = 0;
  source->maxDistance = 100;
  body->transform().SetPosition({25, 0, 0});
  source->Play();
  auto mix = mixer->Mix(world);
  ASSERT_EQ(mix.size(), 1u);
  // Linear rolloff from 0 to 100 gives 1 - 25 / 100 = 0.75 at distance 25, which the master volume
  // then scales. At 150, past maxDistance, the gain is exactly 0, yet the voice stays in the mix.
  EXPECT_NEAR(mix[0].gain, 0.75f * 0.37f, 1e-5);

  body->transform().SetPosition({150, 0, 0});
  EXPECT_EQ(mixer->Mix(world)[0].gain, 0);

  // Values are clamped to the range 0 to 1, and NaN reads back as 0 so that it cannot spread into
  // every gain.
  struct Case {
    float set, read;
  } cases[] = {{-1, 0}, {2, 1}, {NAN, 0}, {0, 0}, {1, 1}};
  for (const auto& c : cases) {
    AudioListener::SetVolume(c.set);
    EXPECT_EQ(AudioListener::volume(), c.read) << c.set;
  }
}

TEST_F(AudioTest, MissingSoundsAndSilencedSourcesPlayNothing) {
  log::Capture capture;
  EXPECT_EQ(LoadAudioClip(world.resources(), "Sound/Nope"), nullptr);
  EXPECT_TRUE(capture.Contains("Sound/Nope"));
  source->PlayOneShot(nullptr);
  source->clip = nullptr;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(mixer->log().empty());

  // Loading a registered path hands back the very clip that SetUp registered, not a second copy.
  EXPECT_EQ(LoadAudioClip(world.resources(), "Sound/Player/SndMove"), step);
  source->PlayOneShot(step);
  // Disabling ends the voice that is already playing, not just later ones.
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->PlayOneShot(step);  // a disabled source stays silent
  EXPECT_FALSE(source->isPlaying());
  source->SetEnabled(true);
  source->clip = step;
  // The source was enabled long before this flag was set, so nothing plays yet. Only the switch
  // off and on of its object below triggers it.
  source->playOnAwake = true;
  body->SetActive(false);
  body->SetActive(true);  // enabled again with playOnAwake: it plays its clip
  EXPECT_TRUE(source->isPlaying());
}
