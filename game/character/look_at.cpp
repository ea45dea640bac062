#include "game/character/look_at.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_system.h"
#include "engine/physics/physics.h"
#include "engine/visual/name_plate.h"
#include "game/character/player_controller.h"
#include "game/character/player_controller_links.h"

namespace game {

void Look_at::Start() {
  Look_Target = world().MainCamera();
  myTransform = gameObject();
  if (!canvas) canvas = gameObject()->GetComponent<engine::NamePlate>();
  engine::GameObject* root = transform().root()->gameObject();
  _SyncPlayer = dynamic_cast<engine::Component*>(NetOf(root));
  character_ = root->GetComponent<PlayerController>();
  dist_rend = 40;
  if (canvas) {
    textColor = canvas->textColor;
    canvas->alpha = TransparencyImage;  // plates start faded out and fade in where they may be seen
  }
  StartCoroutine(AppointName());
}

PlayerNet* Look_at::Player() {
  engine::Component* c = _SyncPlayer.Get();
  if (c != playerOf_) {
    playerOf_ = c;
    player_ = c ? dynamic_cast<PlayerNet*>(c) : nullptr;
  }
  return player_;
}

engine::Routine Look_at::AppointName() {
  co_await engine::WaitForSeconds(1.0f);
  PlayerNet* net = Player();
  if (net && canvas && !net->PlayerName().empty()) {
    canvas->text = net->PlayerName();
    nameShown_ = true;
  }
}

void Look_at::Update() {
  engine::GameObject* target = Look_Target.Get();
  if (!target) {
    Look_Target = world().MainCamera();  // the rig may come after the player
    target = Look_Target.Get();
    if (!target) return;
  }
  engine::NamePlate* plate = canvas.Get();
  const PlayerController* own = character_.Get();
  const engine::net::NetSystem* net = world().GetSystem<engine::net::NetSystem>();
  const bool onServer = net && net->ServerActive();
  const bool hidden = (own && own->enabled()) || onServer;
  if (plate && plate->enabled() == hidden) plate->SetEnabled(!hidden);
  if (onServer) return;  // never shown where the server runs: nothing to fade, turn or test

  const engine::Vec3 camPos = target->transform().position();
  const engine::Vec3 pos = transform().position();
  DistCam = engine::Distance(camPos, pos);
  const float dt = world().time().deltaTime;

  if (plate) {
    const engine::Vec3 from = pointStartRay ? pointStartRay->transform().position() : pos;
    // The sight ray matters only where distance alone does not fade the plate; a hidden plate is
    // never seen (the dedicated server holds fifty of them).
    const bool inRange = !(DistCam < 3 || DistCam > dist_rend);
    if (!hidden && inRange) OutOffSight = engine::Physics::Linecast(world(), from, camPos, layer);
    const PlayerNet* player = Player();
    const int32_t hp = player ? player->CurrentHP() : 0;
    if (hp != PlayerHpTemp) {
      PlayerHpTemp = hp;
      plate->fill = static_cast<float>(hp) / 100.0f;
    }
    const float before = TransparencyImage;
    if (DistCam < 3 || DistCam > dist_rend || OutOffSight) {
      TransparencyImage = engine::MoveTowards(TransparencyImage, 0, 2 * dt);
    } else {
      TransparencyImage = engine::MoveTowards(TransparencyImage, 1, dt);
    }
    if (TransparencyImage != before) plate->alpha = TransparencyImage;
  }

  // The plate floats a fixed height over its entity (the NamePlate's own offset) plus ours.
  if (plate) plate->heightOffset = 2.1f + Height_offset;
  engine::Vec3 look = isMirror ? pos - camPos : camPos - pos;
  look.y = 0;
  if (engine::Magnitude(look) > 1e-6f) {
    const float yaw = std::atan2(look.x, look.z) * engine::kRad2Deg;
    transform().SetRotation(engine::Euler(0, yaw, 0));
  }
}

}  // namespace game
