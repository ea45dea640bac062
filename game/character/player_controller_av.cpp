// PlayerController: how the character reaches its animator and its audio sources.
//
// The parameters the character writes are also kept here, so what the logic reads back (the
// "BendJump" of a landing, "FightAttack") is exactly what it wrote, whether or not an animator is
// present or blends them.
#include <map>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/character/player_controller.h"

namespace game {

// Gives the rest of the class one way to drive the animator and play sounds, and keeps working
// when either is absent. Parameter, state, layer and speed writes create the mirror on demand,
// record the value there and then forward it to the animator if one exists; the getters read only
// the mirror. Hand and look-at targets skip the mirror and go straight to the animator. Sounds are
// looked up by resource path at each play, and the requested path is remembered even if nothing
// can be heard.
struct PlayerController::AnimMirror {
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, float, std::less<>> floatVelocity;  // state of the damped sets
  std::map<std::string, int, std::less<>> ints;
  std::map<std::string, bool, std::less<>> bools;
  float layerWeights[3] = {1, 0, 0};
  float speed = 1;
  std::string lastState;
};

namespace {
// Uses find rather than operator[] so that reading an unwritten parameter returns the fallback
// without adding an entry, which also lets it work on a const map. The maps' std::less<> compares
// the C string directly, with no temporary std::string.
template <class M, class V>
V Read(const M& m, const char* name, V fallback) {
  auto it = m.find(name);
  return it == m.end() ? fallback : it->second;
}
}  // namespace

void PlayerController::FindAnimatorAndAudio() {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  // An animator that is already set is kept; the children are searched only when the reference is
  // empty.
  if (!animator) animator = gameObject()->GetComponentInChildren<engine::Animator>(true);
}

void PlayerController::CheckSounds() const {
  // Once at start-up, so a missing sound is named on the log once rather than at every step.
  const engine::Resources& res = world().resources();
  // The list holds pointers so the strings are not copied. The loaded clips are dropped here, as
  // playback looks each one up again by path.
  for (const std::string* s : {&ClipNoBullets, &SndBlowHit, &SndWeaponChange, &SndPlayerMove, &Snd_Throw, &SndJump,
                               &SndUseNedical}) {
    engine::LoadAudioClip(res, *s);
  }
  for (const std::string& s : SndHitPlayer) engine::LoadAudioClip(res, s);
}

// Every write goes to the mirror and, when there is one, to the animator; reads come from the
// mirror (the animator stores parameters as written, so both agree).
void PlayerController::AnimSetFloat(const char* name, float v) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  animMirror_->floats[name] = v;
  if (engine::Animator* a = animator.Get()) a->SetFloat(name, v);
}

float PlayerController::AnimGetFloat(const char* name) const {
  return animMirror_ ? Read(animMirror_->floats, name, 0.0f) : 0.0f;
}

void PlayerController::AnimDampFloat(const char* name, float target, float dampTime, float step) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  // Each parameter needs its own velocity carried from call to call, or the smoothing would
  // restart every frame. The reference stays valid through AnimSetFloat below, which writes a
  // different map. A parameter never written starts from 0.
  float& velocity = animMirror_->floatVelocity[name];
  float v = engine::SmoothDamp(AnimGetFloat(name), target, velocity, dampTime, step);
  AnimSetFloat(name, v);
}

void PlayerController::AnimSetInt(const char* name, int v) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  animMirror_->ints[name] = v;
  if (engine::Animator* a = animator.Get()) a->SetInteger(name, v);
}

int PlayerController::AnimGetInt(const char* name) const {
  return animMirror_ ? Read(animMirror_->ints, name, 0) : 0;
}

void PlayerController::AnimSetBool(const char* name, bool v) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  animMirror_->bools[name] = v;
  if (engine::Animator* a = animator.Get()) a->SetBool(name, v);
}

bool PlayerController::AnimGetBool(const char* name) const {
  return animMirror_ ? Read(animMirror_->bools, name, false) : false;
}

void PlayerController::AnimPlay(const char* state) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  animMirror_->lastState = state;
  if (engine::Animator* a = animator.Get()) a->Play(state);
}

void PlayerController::AnimSetLayerWeight(int layer, float w) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  // The mirror covers layers 0 to 2, while the animator is checked against its own layer count.
  // With a two-layer animator, a weight for layer 2 is remembered here but not forwarded.
  if (layer >= 0 && layer < 3) animMirror_->layerWeights[layer] = w;
  if (engine::Animator* a = animator.Get(); a && layer < a->layerCount()) a->SetLayerWeight(layer, w);
}

float PlayerController::AnimGetLayerWeight(int layer) const {
  return (animMirror_ && layer >= 0 && layer < 3) ? animMirror_->layerWeights[layer] : 0.0f;
}

void PlayerController::AnimSetSpeed(float speed) {
  if (!animMirror_) animMirror_ = std::make_shared<AnimMirror>();
  animMirror_->speed = speed;
  if (engine::Animator* a = animator.Get()) a->speed = speed;
}

float PlayerController::AnimGetSpeed() const { return animMirror_ ? animMirror_->speed : 1.0f; }

const std::string& PlayerController::AnimLastState() const {
  // The function returns a reference, so the empty answer must outlive the call; a local string
  // would dangle.
  static const std::string kNone;
  return animMirror_ ? animMirror_->lastState : kNone;
}

namespace {
// Any value other than kLeftHand is taken as the right hand.
engine::AvatarIKGoal Goal(int goal) {
  return goal == PlayerController::kLeftHand ? engine::AvatarIKGoal::LeftHand : engine::AvatarIKGoal::RightHand;
}
}  // namespace

// Position and weight are set together, so a caller fades a hand in or out by passing a changing
// weight with the current target. Nothing is remembered when there is no animator.
void PlayerController::AnimIKPosition(int goal, const engine::Vec3& position, float weight) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetIKPosition(Goal(goal), position);
  a->SetIKPositionWeight(Goal(goal), weight);
}

void PlayerController::AnimIKRotation(int goal, const engine::Quat& rotation, float weight) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetIKRotation(Goal(goal), rotation);
  a->SetIKRotationWeight(Goal(goal), weight);
}

void PlayerController::AnimLookAt(const engine::Vec3& position, float weight) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  a->SetLookAtPosition(position);
  a->SetLookAtWeight(weight);
}

namespace {
// A sound by resource path, quietly absent (start-up already named the missing ones).
engine::AudioClipRef Clip(const engine::World& world, const std::string& path) {
  const engine::AudioClipRef* ref = world.resources().GetAsset<engine::AudioClipRef>(path);
  return ref ? *ref : nullptr;
}
}  // namespace

void PlayerController::PlayOnSource(engine::AudioSource* source, const std::string& clip, float pitch,
                                    bool onlyIfIdle) {
  // This check comes before the name is recorded, so a request skipped because the source is busy
  // leaves lastBodySound_ as it was. A null source counts as idle and does get recorded.
  if (onlyIfIdle && SourcePlaying(source)) return;
  lastBodySound_ = clip;
  if (!source) return;
  source->pitch = pitch;
  engine::AudioClipRef c = Clip(world(), clip);
  // With no clip found, the source keeps its previous clip and is not restarted, though its pitch
  // has already changed.
  if (!c) return;
  source->clip = c;
  source->Play();
}

bool PlayerController::SourcePlaying(engine::AudioSource* source) const { return source && source->isPlaying(); }

// Unlike PlayOnSource, this never checks whether the source is busy and leaves its assigned clip
// and pitch alone.
void PlayerController::PlayOneShotOn(engine::AudioSource* source, const std::string& clip) {
  lastBodySound_ = clip;
  engine::AudioClipRef c = Clip(world(), clip);
  if (source && c) source->PlayOneShot(c);
}

void PlayerController::SoundWeapon(const std::string& sound) {
  lastWeaponSound_ = sound;
  engine::AudioClipRef c = Clip(world(), sound);
  // Plays at the character's current position and needs none of the class's own audio sources.
  if (c) engine::AudioSource::PlayClipAtPoint(world(), c, transform().position(), 1);
}

}  // namespace game
