#pragma once
// The two plain records of touch controls the HUD holds: the on-foot set (ElementsControlPhone)
// and the vehicle set (ControlVehicle). They only point at controls; ControllerButton attaches the
// on-foot handlers, the vehicle input reads the hold buttons, the HUD draws the rest.
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class ButtonInput;

// The HUD's two control panels, by object name: the HUD builds them, the vehicle switch swaps
// them, and the respawn gives the on-foot one back.
inline constexpr const char* kPanelPlayerControll = "PanelPlayerControll";
inline constexpr const char* kPanelVehicleControl = "PanelVehicleControl";
// The reset button of the driving panel.
inline constexpr const char* kButtonResetCar = "ButtonResetCar";

struct ElementsControlPhone {
  engine::Ref<engine::Image> ImageRadiusMovePoint;  // drawn only
  engine::Ref<engine::Image> ImageMovePoint;        // drawn only
  engine::Ref<engine::Button> ButtonJump;           // sets JumpKey
  engine::Ref<engine::Button> ButtonCrouch;         // flips CrouchKey
  engine::Ref<engine::Button> ButtonSelectWeapon;   // sets SelectWeapon
  engine::Ref<engine::Button> ButtonVehicleUse;     // sets VehileUse; shown near a usable vehicle
  engine::Ref<engine::Button> ButtonMedicine;       // PlayerController::UseMedicine
  engine::Ref<engine::Image> IconPVP;               // drawn only
  engine::Ref<engine::GameObject> ButtonPunch;      // pointer down / up hold PunchKey
};

struct ControlVehicle {
  engine::Ref<ButtonInput> ButtonLeft;
  engine::Ref<ButtonInput> ButtonRight;
  engine::Ref<ButtonInput> ButtonBreak;
  engine::Ref<ButtonInput> ButtonGas;       // also starts the engine and swings the camera back
  engine::Ref<ButtonInput> ButtonHandBrake;
  engine::Ref<engine::Button> ButtonSelectView;  // third-person / in-car camera
  engine::Ref<engine::Image> SpriteStartEngine;  // drawn only
};

// The records read from the controls under a HUD root by their object names (the names above).
// Controls that are not there stay null.
ElementsControlPhone PhoneControlsByName(engine::GameObject* root);
ControlVehicle VehicleControlsByName(engine::GameObject* root);

}  // namespace game
