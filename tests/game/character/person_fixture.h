#pragma once
// A small deterministic world for the person on foot: flat ground (top at y = 0, 200 x 200 around
// the origin), a raised block (top at y = 4) far to the side, a camera rig with the HUD pieces the
// character reads by name, saved preferences in memory, the player template without networking
// and a stand-in networked player that records every request and applies the server's health
// rule to the requests naming this player itself (as the offline game's host does).
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/character/controller_button.h"
#include "game/character/player_controller.h"
#include "game/content/player_template.h"
#include "game/foundation/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/weapon_parameters.h"

namespace game::test {

// A shot request as it was sent: the entity named and the amount. A negative amount is a heal, as
// with the -100 that medicine sends.
struct Request {
  std::string target;
  int amount = 0;
};

// Stands in for the networked player. Requests are logged or counted and go no further, so a test
// can compare the exact targets and amounts the character asked for.
class FakeNet : public engine::Component, public PlayerNet {
 public:
  // Compared with the id of a player shot to tell a request naming this player from one naming
  // another.
  std::string name = "Player 1";
  int hp = 100;
  int maxHp = 100;
  std::vector<Request> playerShots, vehicleShots;
  std::vector<int> medicine;
  // Plain counters. The weapon tests take the growth of effects as the number of shots fired,
  // since a shotgun shot adds one here however many rays it casts.
  int effects = 0, respawns = 0, rockets = 0;

  std::string PlayerEntityName() const override { return name; }
  int CurrentHP() const override { return hp; }
  // Logs first and then applies the rule, so requests that change nothing are recorded too. With
  // hp 30, an amount of -100 gives min(100, 130) = 100; an amount of 20 naming this player leaves
  // hp as it was.
  void CallCmdPlayerShot(const std::string& id, int damage) override {
    playerShots.push_back({id, damage});
    // The server's rule for a request naming the sender: only the medicine amount applies.
    if (id == name && damage == -100) hp = std::min(maxHp, hp + 100);
  }
  void CallCmdVehicleShot(const std::string& id, int damage) override { vehicleShots.push_back({id, damage}); }
  void CallCmdWFXAudioWeapon() override { ++effects; }
  void CallCmdFireBazooka(const engine::Vec3&, float, float) override { ++rockets; }
  // Counts every request but refills hp only from zero or below, so a respawn asked for while
  // alive shows in the counter and leaves hp alone.
  void CallCmdRespawnPlayer() override {
    ++respawns;
    if (hp <= 0) hp = maxHp;
  }
  // Sends the amount on as a shot at this player, so one use appears in both medicine and
  // playerShots. It heals only when addHP is exactly -100.
  void UseMedicine(int addHP) override {
    medicine.push_back(addHP);
    CallCmdPlayerShot(name, addHP);
  }
};

// Records the by-name message enemies and training targets receive.
class DamageRecorder : public engine::Component {
 public:
  std::vector<int> received;
  // Returns false for other message names, so only ApplyDamage counts as handled and lands in the
  // list, in order of arrival.
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override {
    if (name != "ApplyDamage") return false;
    received.push_back(engine::MessageInt(arg));
    return true;
  }
};

// Filled by position in the tests, so the field order must not change. TestWeapon{2, 1, 15, 0.8f,
// 2, 8, 0.05f, 8} is type 2, number 1, damage 15, fire rate 0.8, reload 2 s, a magazine of 8,
// scatter 0.05 and 8 rays.
struct TestWeapon {
  int type = 0, number = 1;
  int damage = 20;
  float fire_rate = 0.1f;
  float time_reload = 1.5f;
  int rounds_store = 12;
  float scatter = 0;
  int amount_rays = 1;
};

class PersonWorld {
 public:
  // Fifty frames to the second. Time tolerances and frame limits in the tests are built on this
  // step.
  static constexpr float kDt = 0.02f;

  explicit PersonWorld(uint64_t seed = 7) : world(seed), store(engine::PrefsStore::OpenInMemory()), prefs(world, *store) {
    engine::AnimationSystem::Install(world);
    // The last two names are the ones RegisterWeapon puts on its weapons; keep both places in
    // step.
    for (const char* sound : {"Sound/SndNoBullet", "Sound/Player/SndBlowHit", "Sound/Player/SndWeaponChange",
                              "Sound/Player/SndMove", "Sound/Player/Snd_Throw", "Sound/Player/SndJump",
                              "Sound/UseMedical", "Sound/Player/SndHitPlayer1", "Sound/Player/SndHitPlayer2",
                              "Sound/Player/SndHitPlayer3", "Sound/Test/Fire", "Sound/Test/Reload"}) {
      engine::RegisterAudioClip(world.resources(), sound, 0.3f);
    }
    engine::PhysicsSystem::Of(world);
    // A box is placed by its centre, so a height of 1 centred at -0.5 puts the walking surface at
    // exactly 0.
    ground = StaticBox("Ground", engine::Vec3(0, -0.5f, 0), engine::Vec3(200, 1, 200));
    StaticBox("Block", engine::Vec3(80, 2, 80), engine::Vec3(10, 4, 10));

    rig = world.CreateObject("CameraRig");
    camera = world.CreateObject("Main Camera", rig);
    camera->SetTag("MainCamera");
    SetCamera(engine::Vec3(0, 1.5f, -2), 0, 0);
    auto button = [&](const char* name) { return world.CreateObject(name, rig); };
    jump = button("ButtonJump");
    crouch = button("ButtonCrouch");
    punch = button("ButtonPunch");
    vehicleUse = button("ButtonVehicleUse");
    medicineButton = button("ButtonMedicine");
    // Starts hidden, as the reload notice below does, so a test can see the character switch it
    // on.
    medicineButton->SetActive(false);
    rounds = button("TextNumberRounds")->AddComponent<engine::Text>();
    reload = button("TextReload");
    reload->SetActive(false);
    moveStick = button("MoveJoystick")->AddComponent<engine::Joystick>();
  }

  // Has a collider but no rigid body, so it stays put. Tests that need something to push add a
  // RigidBody to the returned object.
  engine::GameObject* StaticBox(const char* name, engine::Vec3 centre, engine::Vec3 size) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform().SetPosition(centre);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    return o;
  }

  // Camera looking with the given pitch (positive looks down) and yaw, degrees.
  void SetCamera(engine::Vec3 position, float pitch, float yaw) {
    camera->transform().SetPosition(position);
    camera->transform().SetRotation(engine::Euler(pitch, yaw, 0));
  }

  // The player at the origin facing +z, started by one frame.
  PlayerController* SpawnPlayer(engine::Vec3 at = engine::Vec3(0)) {
    // The net is added in the same callback that builds the player, so it is in place before the
    // first frame runs.
    player = world.Build([&] {
      engine::GameObject* p = BuildPlayer(world, PlayerBuildOptions{false});
      net = p->AddComponent<FakeNet>();
      return p;
    });
    // Placed before the Step below, so the first frame already sees the final position.
    player->transform().SetPosition(at);
    pc = player->GetComponent<PlayerController>();
    buttons = player->GetComponent<ControllerButton>();
    Step();
    return pc;
  }

  void RegisterWeapon(const TestWeapon& weapon) {
    // The lambda holds a copy of the weapon because it runs later, whenever the template is built,
    // when the caller's temporary is gone.
    world.resources().RegisterTemplate(
        "PrefWeapons/weapon_" + std::to_string(weapon.type) + "_" + std::to_string(weapon.number),
        [weapon](engine::World& w) {
          engine::GameObject* g = w.CreateObject("Weapon");
          engine::GameObject* muzzle = w.CreateObject("Muzzle", g);
          muzzle->transform().SetLocalPosition(engine::Vec3(0, 0, 0.4f));
          auto* r = g->AddComponent<WeaponParameters>();
          r->SetWeapon(weapon.type, weapon.number);
          r->PointSpawnBullet = muzzle;
          r->damage = weapon.damage;
          r->fire_rate = weapon.fire_rate;
          r->time_reload = weapon.time_reload;
          r->rounds_store = weapon.rounds_store;
          r->scatter = weapon.scatter;
          r->amount_rays = weapon.amount_rays;
          r->SoundFire = "Sound/Test/Fire";
          r->SoundReload = "Sound/Test/Reload";
          // Types 2 and up get a second grip point for the left hand; for types 0 and 1
          // PointLeftHand is left unset.
          if (weapon.type >= 2) {
            engine::GameObject* grip = w.CreateObject("LeftHand", g);
            grip->transform().SetLocalPosition(engine::Vec3(0, 0, 0.25f));
            r->PointLeftHand = grip;
          }
          if (weapon.type == 4) r->RocketObj = w.CreateObject("Rocket", g);
          return g;
        });
  }

  // Carries weapon (type, number) in its slot with a saved stock.
  void Carry(int type, int number, int stock) {
    // The slot is type + 1 and the saved id is type * 10 + number: type 3, number 1 stores 31 for
    // slot 4, with its stock under "31". The number must be a single digit, since 3 and 12 would
    // give 42, the id of type 4, number 2.
    PlayerPrefs::Of(world).SetInt(KeyWeaponsBought(type + 1), type * 10 + number);
    PlayerPrefs::Of(world).SetInt(KeyWeaponTotalRounds(std::to_string(type) + std::to_string(number)), stock);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kDt);
  }
  // Adds a half before the cast so that a quotient just under a whole number is not cut down: 0.5
  // s gives 25 frames, not 24.
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
  double Now() const { return world.time().time; }

  // Members are built in this order and destroyed in reverse. prefs takes references to world and
  // to the store, so both must stay declared ahead of it.
  engine::World world;
  std::unique_ptr<engine::PrefsStore> store;
  ScopedPlayerPrefs prefs;
  engine::GameObject* ground = nullptr;
  engine::GameObject* rig = nullptr;
  engine::GameObject* camera = nullptr;
  engine::GameObject *jump = nullptr, *crouch = nullptr, *punch = nullptr, *vehicleUse = nullptr,
                     *medicineButton = nullptr, *reload = nullptr;
  engine::Text* rounds = nullptr;
  engine::Joystick* moveStick = nullptr;
  engine::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  ControllerButton* buttons = nullptr;
  FakeNet* net = nullptr;
};

}  // namespace game::test
