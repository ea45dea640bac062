#pragma once
// Look_at: the name plate with a health bar over every other player. It sits on the plate object
// of the player entity, drives the engine's NamePlate there (text, bar fill, opacity) and turns
// the plate about the vertical toward the camera.
//
// Contract:
// - Hidden (the NamePlate disabled) on the owner's own entity (its character is enabled), where
//   the rest of the frame's bookkeeping still runs, and on every process that runs the server,
//   where nothing else runs (a plate never shown there needs no fading, turning or sight ray).
// - The name is shown once, one second after start, if the entity's synchronised name has
//   arrived by then; a name that arrives later is not shown.
// - Fades out at 2 per second when the camera is nearer than 3, farther than dist_rend (40) or
//   the line of sight from pointStartRay to the camera is blocked on `layer`; fades in at 1 per
//   second otherwise. The bar shows CurrentHP / 100 and is refreshed when health changes.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
class NamePlate;
}  // namespace engine

namespace game {

class PlayerController;
class PlayerNet;

class Look_at : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Look_Target;    // the main camera
  engine::Ref<engine::GameObject> pointStartRay;  // start of the line-of-sight test
  float Height_offset = 0;
  float dist_rend = 40;
  bool isMirror = false;
  bool OutOffSight = false;
  float TransparencyImage = 0;
  float DistCam = 0;
  int32_t PlayerHpTemp = 0;
  uint32_t layer = 0xffffffffu;  // what blocks the line of sight; the template narrows it
  engine::Ref<engine::NamePlate> canvas;
  engine::Vec4 start_color{1, 1, 1, 1};
  engine::Vec4 textColor{1, 1, 1, 1};
  engine::Ref<engine::Component> _SyncPlayer;  // the player's networked player (a PlayerNet)
  engine::GameObject* myTransform = nullptr;

  bool nameShown() const { return nameShown_; }

  void Start() override;
  void Update() override;

 private:
  engine::Routine AppointName();
  // _SyncPlayer as a PlayerNet, cast again only when the reference changes.
  PlayerNet* Player();
  bool nameShown_ = false;
  engine::Component* playerOf_ = nullptr;
  PlayerNet* player_ = nullptr;
  engine::Ref<PlayerController> character_;  // the entity's character, found at start
};

}  // namespace game
