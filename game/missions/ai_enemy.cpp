// AIEnemy: creation and level setup, the frame, movement, damage, vehicle knock-down and death.
#include "game/missions/ai_enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "game/character/player_controller.h"
#include "game/missions/enemy_guns.h"
#include "game/missions/tasks_player.h"
#include "game/ui/ui_element.h"

namespace game {

using engine::Vec3;
using missions::kEnemyGuns;

namespace {
constexpr char kSndMove[] = "Sound/Player/SndMove";
}  // namespace

void AIEnemy::Awake() {
  for (int g = 0; g < missions::kGunCount; ++g) {
    // Only empty slots get the table's sound, so a name set before Awake() is kept.
    if (ShotGun[size_t(g)].empty()) ShotGun[size_t(g)] = kEnemyGuns[size_t(g)].shotSound;
  }
  animator_ = gameObject()->GetComponent<engine::Animator>();
  body_ = gameObject()->GetComponent<engine::CharacterController>();
  audio_ = gameObject()->GetComponent<engine::AudioSource>();
  if (engine::Transform* f = transform().Find("Figure")) figure_ = f->gameObject();
}

void AIEnemy::Start() {
  AILevel = missions::CheckedLevel(int(AILevel));
  const missions::EnemyLevelSetup& s = missions::kEnemyLevels[size_t(AILevel)];
  IdGun_ = s.IdGun;
  RadiusDetection_ = s.RadiusDetection;
  // A negative value in the level table means that the level does not override the enemy's own
  // setting; the same holds for SpeedRun.
  if (s.TimerFight >= 0) TimerFight = s.TimerFight;
  if (s.SpeedRun >= 0) SpeedRun = s.SpeedRun;
  aggression_ = s.aggression;
  fireAI_ = s.fireAI;
  TimeAggression_ = s.TimeAggression;
  for (int g = 0; g < missions::kGunCount; ++g) TotalRounds_[size_t(g)] = kEnemyGuns[size_t(g)].TotalRounds * s.stockFactor;
  // The first magazine comes out of the stock: an Easy enemy's empty stock goes below zero.
  RoundsStoreTemp_ = kEnemyGuns[size_t(IdGun_)].RoundsStore;
  TotalRounds_[size_t(IdGun_)] -= RoundsStoreTemp_;
  for (auto& w : Weapon) {
    if (w) w->SetActive(false);
  }
  curentSpeed_ = 0;
  // Remembers the upright capsule, which StandUp() later restores.
  if (body_) {
    CharHeight_ = body_->height();
    CharCenter_ = body_->center();
  }
}

// The first match wins, so the order is a priority: an enemy knocked down in the middle of a
// reload reports "knocked".
const char* AIEnemy::Mode() const {
  if (AIHP <= 0) return "dead";
  if (!TargetPlayer_) return "waiting";
  if (StopMove_) return "knocked";
  if (TimeReloadTemp_ > 0) return FindShelter_ ? "reloading" : "cover";
  if (TimerReverseSide_ > 0) return "backing";
  if (fireAI_) return "shooting";
  if (curentSpeed_ > 0) return "chasing";
  return "standing";
}

void AIEnemy::Update() {
  if (AIHP <= 0) return;
  if (!TargetPlayer_) {
    if (engine::GameObject* cam = world().MainCamera()) {
      if (auto* hud = cam->transform().root()->gameObject()->GetComponent<UI_element>()) {
        if (PlayerController* pc = hud->_PlayerController.Get()) TargetPlayer_ = pc->gameObject();
      }
    }
    // Returns even when the player has just been found, so the enemy starts acting on the next
    // frame. If the camera, HUD or controller is absent, the search repeats every frame.
    return;
  }
  const float dt = world().time().deltaTime;
  const float d = engine::Distance(transform().position(), TargetPlayer_->transform().position());
  if (!StopMove_) Movement(dt, d);
  if (animator_ && !StopMove_) Aiming(dt, d);
  // Reloading goes on while the enemy is knocked down; moving, aiming and taking cover wait until
  // StopMove_ clears.
  Reload(dt);
  if (!StopMove_) Cover(dt);
}

// The figure has no pose for lying: its object turns flat on its back, feet where they stood.
void AIEnemy::LieDown(bool down) {
  if (!figure_) return;
  figure_->transform().SetLocalRotation(down ? engine::Euler(-90, 0, 0) : engine::kIdentity);
  figure_->transform().SetLocalPosition(down ? Vec3(0, 0.15f, 0) : Vec3(0));
}

void AIEnemy::SetMove(float v) {
  if (animator_) animator_->SetFloat("Move", v);
}

bool AIEnemy::InFront(const Vec3& worldPoint) const { return transform().InverseTransformPoint(worldPoint).z > 0; }

void AIEnemy::Stand() {
  if (animator_ && animator_->GetFloat("Move") != 0) {
    curentSpeed_ = 0;
    SetMove(0);
  }
}

void AIEnemy::StandUp() {
  if (!body_) return;
  body_->SetHeight(CharHeight_);
  body_->SetCenter(CharCenter_);
}

void AIEnemy::Movement(float dt, float d) {
  if (TimerReverseSide_ > 0) {
    TimerReverseSide_ -= dt;
    // Backs away at 2 units per second. ApplyDamage() sets the timer to 1, so one retreat covers
    // about 2 units.
    if (body_) body_->Move(-transform().forward() * (2 * dt));
    ReverseSide_ = true;
  }
  if (!fireAI_) {
    // Once set, ReverseSide_ blocks the chase until the retreat is over and the player is nearer
    // than 1.5 or farther than 3. At a distance of 2 the enemy therefore stays put instead of
    // stepping straight back in.
    if (TimerReverseSide_ <= 0 && (d < 1.5f || d > 3)) ReverseSide_ = false;
    // Tests the reserve, not the magazine in RoundsStoreTemp_. An enemy above Easy with no reserve
    // turns aggressive and closes in.
    if (TotalRounds_[size_t(IdGun_)] <= 0) {
      approximationPlayer_ = d < float(RadiusDetection_);
      if (AILevel != LevelAI::Easy) aggression_ = true;
      if (d < float(RadiusDetection_)) {
        StandUp();
        SetCoverTarget(0);
      }
    }
    // With a detection radius of 30, an aggressive enemy stands at 35, stands at 25, chases at 15
    // and punches at 0.8 or less.
    if (d >= float(RadiusDetection_)) {
      Stand();
    } else if (d > 0.8f && d < 20 && aggression_ && !ReverseSide_) {
      Chase(dt, d);
    } else {
      Stand();
      if (d <= 0.8f) Punch();
    }
  }
  if (AILevel == LevelAI::Easy && aggression_) {
    TimeAggression_ -= dt;
    // Both conditions are needed: an Easy enemy whose time has run out stays aggressive while the
    // player is within the detection radius.
    if (TimeAggression_ <= 0 && d > float(RadiusDetection_)) {
      aggression_ = false;
      fireAI_ = false;
      SetCoverTarget(0);
      if (animator_) animator_->Play("Move");
    }
  }
  if (CurentTimeFight_ > 0) CurentTimeFight_ -= dt;
  if (curentSpeed_ != 0 && audio_ && !audio_->isPlaying()) {
    // The pitch rises with speed: at speed 4 it is 1.34. It is set only as a new sound starts, and
    // the isPlaying() test keeps the sounds from piling up.
    audio_->pitch = 1 + 0.085f * curentSpeed_;
    audio_->PlayOneShot(engine::LoadAudioClip(world().resources(), kSndMove));
  }
}

void AIEnemy::Chase(float dt, float d) {
  // Walks when the player is at 10 or more or nearer than 1.5, and runs in between. The animator
  // value tops out at 0.5 for walking (SpeedMove divided by twice itself) and reaches 1 at full
  // running speed.
  if ((d >= 10 || d < 1.5f) && curentSpeed_ != SpeedMove) {
    curentSpeed_ = engine::MoveTowards(curentSpeed_, SpeedMove, 4 * dt);
    SetMove(curentSpeed_ / (2 * SpeedMove));
  }
  if (d > 1.5f && d < 10 && curentSpeed_ != SpeedRun) {
    curentSpeed_ = engine::MoveTowards(curentSpeed_, SpeedRun, 2 * dt);
    SetMove(curentSpeed_ / SpeedRun);
  }
  // Crowding: slow down behind another enemy.
  const Vec3 centre = transform().position() + Vec3(0, 1, 0);
  for (engine::Collider* c : engine::Physics::OverlapSphere(world(), centre, 1.5f)) {
    engine::GameObject* o = c->gameObject();
    if (o->transform().root() == transform().root()) continue;  // itself
    if (o->CompareTag("Enemy") && InFront(o->transform().position())) {
      // Braking at 5 per second outpaces both accelerations above (4 and 2), so the enemy really
      // slows. The break applies it once, however many enemies are ahead.
      curentSpeed_ = engine::MoveTowards(curentSpeed_, 0, 5 * dt);
      break;
    }
  }
  TurnToward(TargetPlayer_->transform().position(), SpeedRotation, dt);
  if (body_) body_->Move(transform().forward() * (curentSpeed_ * dt));
  IdFight_ = 0;
}

void AIEnemy::TurnToward(const Vec3& point, float factor, float dt) {
  Vec3 to = point - transform().position();
  to.y = 0;  // the body stays upright
  // Too short a vector gives LookRotation no usable direction, so the current facing is kept.
  if (engine::Magnitude(to) < 1e-4f) return;
  // Turns by a fraction of the remaining angle: a factor of 5 and a 0.02 s frame cover a tenth of
  // it, so the turn eases out.
  transform().SetRotation(engine::Slerp(transform().rotation(), engine::LookRotation(to), factor * dt));
}

bool AIEnemy::OnMessage(std::string_view name, const engine::MessageArg& arg) {
  if (name != "ApplyDamage") return false;
  ApplyDamage(engine::MessageInt(arg));
  return true;
}

void AIEnemy::ApplyDamage(int damage) {
  // A dead enemy remains in the world until its delayed removal; this test keeps further hits from
  // reporting the same kill twice.
  if (AIHP <= 0) return;
  // Health stops at -1000000: 5000000 damage to an enemy with 100 health leaves exactly that.
  AIHP = int(std::max<int64_t>(int64_t(AIHP) - damage, -1000000));
  aggression_ = true;
  // Without a target the distance counts as 0, so the long-range reaction below cannot switch on
  // firing.
  const float d = TargetPlayer_ ? engine::Distance(transform().position(), TargetPlayer_->transform().position()) : 0;
  if (RoundsStoreTemp_ <= 0) {
    FindShelter_ = false;
  } else if (d > 10 && AILevel != LevelAI::Easy) {
    fireAI_ = true;
  }
  TasksPlayer* tasks = TasksPlayer::Of(world());
  if (eliminateGang) {
    if (tasks) tasks->StartTaskPlayerFire();
    ShootBack_ = true;
  }
  if (AIHP <= 0) {
    dead_ = true;
    if (animator_) {
      animator_->Play("Dead");
      LieDown(true);
      // Zero weight takes layers 1 and 2 out of the blend, so they cannot pose the body over the
      // death animation.
      animator_->SetLayerWeight(1, 0);
      animator_->SetLayerWeight(2, 0);
    }
    if (body_) body_->SetEnabled(false);
    if (tasks) {
      if (battleNoRules) tasks->RegisterDestEnemy();
      if (eliminateGang) tasks->RegisterKillEnemy();
    }
    world().Destroy(gameObject(), kRemoveAfterDeath);
    return;
  }
  if (!(TimeAfterFight_ > world().time().time)) {
    if (animator_) animator_->Play("Hit");
    // Every second hit that gets this far resets the count and starts a one-second retreat, which
    // Movement() carries out.
    if (++ReceivedHit_ >= 2) {
      ReceivedHit_ = 0;
      TimerReverseSide_ = 1;
    }
  }
  IdFight_ = 0;
  curentSpeed_ = 0;
  CurentTimeFight_ = TimerFight;
}

void AIEnemy::OnCollisionEnter(const engine::Collision& collision) {
  const bool vehicle = (collision.gameObject && collision.gameObject->CompareTag("Vehicle")) ||
                       (collision.collider && collision.collider->gameObject()->CompareTag("Vehicle"));
  if (!vehicle || StopMove_) return;
  const float impulse = engine::Magnitude(collision.impulse);
  // Lighter contacts do nothing. Above the threshold damage is the impulse divided by 1000,
  // rounded down: 7500 would cost 7 health.
  if (!(impulse > kVehicleImpulse)) return;
  ApplyDamage(int(impulse / 1000));
  StartCoroutine(StopMoveOn());
}

engine::Routine AIEnemy::StopMoveOn() {
  if (AIHP > 0) {
    if (animator_) animator_->Play("High");
    LieDown(true);
    if (body_) body_->SetEnabled(false);
    StopMove_ = true;
  }
  co_await engine::WaitForSeconds(kKnockDown);
  // Health is checked again because the enemy may have died while down; its figure then stays
  // lying.
  if (AIHP > 0) LieDown(false);
  StopMove_ = false;
  if (body_) body_->SetEnabled(true);
}

}  // namespace game
