// PlayerController, dump: the "player" section of the automation dump (the local character).
#include "game/character/player_controller_dump.h"

#include "engine/anim/animator.h"
#include "engine/app/app.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/character/player_controller.h"

namespace game {

// Turns the state of one character into JSON and registers it as a section of the automation dump.
// The section looks up the controller each time it is asked for, so no pointer to a player is held
// between dumps or across worlds.
nlohmann::json DumpPlayerController(const PlayerController& pc) {
  const engine::Transform& t = pc.gameObject()->transform();
  engine::Vec3 p = t.position();
  nlohmann::json j;
  j["name"] = pc.gameObject()->name();
  j["position"] = {p.x, p.y, p.z};
  j["yaw"] = t.eulerAngles().y;
  PlayerNet* net = pc.Net();
  // Without a networked player the last health the character reacted to stands in, so both health
  // entries then show the same number.
  j["CurrentHP"] = net ? net->CurrentHP() : pc.CurrentHPTemp;
  j["CurrentHPTemp"] = pc.CurrentHPTemp;
  j["IDWeapon"] = pc.IDWeapon;
  j["IdTypeGun"] = pc.IdTypeGun;
  j["IdGun"] = pc.IdGun;
  j["magazines"] = pc.rounds_store_select_gun;
  j["rounds"] = pc.RoundsText();
  j["TakesAim"] = pc.TakesAim;
  j["LookAtTarget"] = pc.LookAtTarget;
  j["StopMove"] = pc.StopMove;
  j["GunReload"] = pc.GunReload;
  j["crouched"] = pc.Crouched();
  j["airborne"] = pc.Airborne();
  j["ragdolled"] = pc.Ragdolled();
  j["inVehicle"] = pc.InVehicle();
  j["Punch_id"] = pc.Punch_id;
  j["BoneAbdomen_x"] = pc.BoneAbdomen_x;
  j["BoneAbdomen_y"] = pc.BoneAbdomen_y;
  nlohmann::json anim = nlohmann::json::object();
  // Values come from the animator itself, not from the mirror behind the AnimGet functions.
  // Without an animator the entry stays an empty object, not null.
  if (const engine::Animator* a = pc.animator.Get()) {
    for (const engine::AnimatorParameter& prm : a->parameters()) {
      switch (prm.type) {
        case engine::AnimatorParameterType::Float: anim[prm.name] = prm.floatValue; break;
        case engine::AnimatorParameterType::Int: anim[prm.name] = prm.intValue; break;
        default: anim[prm.name] = prm.boolValue; break;
      }
    }
    anim["state"] = a->GetCurrentAnimatorStateInfo(0).name;
    nlohmann::json weights = nlohmann::json::array();
    // The position in the array is the layer index, and every layer of the animator is listed.
    for (int i = 0; i < a->layerCount(); ++i) weights.push_back(a->GetLayerWeight(i));
    anim["layerWeights"] = weights;
  }
  j["animator"] = anim;
  return j;
}

nlohmann::json DumpLocalPlayer(engine::World& world) {
  const PlayerController* pc = world.FindObjectOfType<PlayerController>();
  // Both branches must have the same type, so the null is wrapped in a json value.
  return pc ? DumpPlayerController(*pc) : nlohmann::json(nullptr);
}

void InstallPlayerDump(engine::App& app) {
  app.dumper().AddSection("player", [](engine::World& w) { return DumpLocalPlayer(w); });
}

}  // namespace game
