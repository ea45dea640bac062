#pragma once
// AxisCarController: the game's car controller. The vehicle package asks it once per physics step
// for the driver's inputs.
//
// Contract (GetInput):
// - Control mode Off (nobody here drives this vehicle): throttle, brake, steering and hand brake
//   are 0 whatever the HUD shows; clutch is 1 while the Clutch key (X) is held; the engine starts
//   while the StartEngine key (I) is held.
// - Mode On on a phone: the HUD's hold buttons (ButtonGas, ButtonBreak, ButtonRight - ButtonLeft,
//   ButtonHandBrake); the throttle button also asks for an engine start.
// - Mode On elsewhere: the settings' key table (Throttle W, Brake S, SteerLeft A wins over
//   SteerRight D, HandBrake Space, Clutch X); the on-screen buttons still count (a mouse can hold
//   them), each input being the larger of key and button. The engine starts from the on-screen
//   throttle, the Throttle key or the StartEngine key.
// - Gear: the drivetrain's current gear; with a manual shifter the named gear keys instead,
//   tested in order reverse 0, neutral 1, first 2 ... sixth 7; none held: neutral.
// - The HUD's vehicle buttons are found by name under the camera rig (the main camera's root);
//   the keys are the desktop controls' table when the window installed one, else the defaults.
#include <string>

#include "engine/core/ref.h"
#include "engine/vehicle/car_controller.h"
#include "engine/visual/key_bindings.h"
#include "game/character/elements_control_phone.h"

namespace engine {
class CarDynamics;
class Drivetrain;
}  // namespace engine

namespace game {

class AxisCarController : public engine::CarController {
 public:
  ControlVehicle controls;                          // the HUD's driving buttons
  engine::Ref<engine::CarDynamics> CarDynamics_scr;
  bool AuthorityObj = false;                        // set by the networked vehicle; not read here
  engine::Ref<engine::Component> _SyncCar;
  float throttleInputTemp = 0, brakeInputTemp = 0, steerInputTemp = 0, handbrakeInputTemp = 0;
  bool phone = false;                               // the platform is a phone (Android, iPhone)

  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                float& clutchInput, bool& startEngineInput, int& targetGear) override;

  // The gear the named keys ask for (manual shifter), neutral when none is held.
  static int ShifterGear(const engine::KeyBindings& keys, const engine::Input& input);

  void Awake() override;
  void Start() override;

 private:
  const engine::KeyBindings& Keys() const;
  void FindControls();
  engine::KeyBindings defaultKeys_;
  engine::Ref<engine::Drivetrain> drivetrain_;
};

}  // namespace game
