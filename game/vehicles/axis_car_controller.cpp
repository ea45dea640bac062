/*
 * Turns keys and on-screen buttons into the driving inputs that the vehicle package asks for.
 * GetInput reads the clutch first, then picks one of three sources by control mode and platform,
 * and settles the gear last, apart from that choice. The HUD buttons and the key table are looked
 * up through the world, so either may appear after this component has started.
 */
#include "game/vehicles/axis_car_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/visual/desktop_controls.h"
#include "game/character/button_input.h"
#include "game/character/camera_behaviour.h"

namespace game {

namespace {
// A button that was not found counts as not pressed.
float Held(const engine::Ref<ButtonInput>& b) { return b ? b->InputButton : 0.0f; }
}  // namespace

void AxisCarController::Awake() {
  CarDynamics_scr = gameObject()->GetComponent<engine::CarDynamics>();
  drivetrain_ = gameObject()->GetComponent<engine::Drivetrain>();
}

void AxisCarController::Start() {
  Awake();  // the package's components may have joined the object after this one
  FindControls();
}

// Without a camera rig the earlier controls stay as they are, and GetInput tries again later.
void AxisCarController::FindControls() {
  CameraBehaviour* rig = FindCameraRig(world());
  if (rig) controls = VehicleControlsByName(rig->gameObject());
}

const engine::KeyBindings& AxisCarController::Keys() const {
  if (auto* desktop = world().GetSystem<engine::DesktopControls>()) return desktop->bindings;
  return defaultKeys_;
}

int AxisCarController::ShifterGear(const engine::KeyBindings& keys, const engine::Input& input) {
  static constexpr const char* kGears[] = {"reverse", "neutral", "first", "second", "third", "fourth", "fifth", "sixth"};
  for (int g = 0; g < 8; ++g) {
    if (keys.Held(input, kGears[g])) return g;
  }
  return engine::Drivetrain::kNeutral;
}

void AxisCarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                                 float& clutchInput, bool& startEngineInput, int& targetGear) {
  const engine::Input& in = world().input();
  const engine::KeyBindings& keys = Keys();
  // ButtonGas stands for the whole set: while it is empty, the search is repeated on each call.
  if (!controls.ButtonGas) FindControls();
  const engine::CarDynamics* dynamics = CarDynamics_scr.Get();
  // A missing CarDynamics counts as control mode Off.
  const bool on = dynamics && dynamics->controlMode == engine::ControlMode::On;

  clutchInput = keys.Held(in, "Clutch") ? 1.0f : 0.0f;
  if (!on) {
    throttleInput = brakeInput = steerInput = handbrakeInput = 0;
    startEngineInput = keys.Held(in, "StartEngine");
  } else if (phone) {
    throttleInput = Held(controls.ButtonGas);
    brakeInput = Held(controls.ButtonBreak);
    // Holding both buttons cancels out: 1 - 1 = 0.
    steerInput = Held(controls.ButtonRight) - Held(controls.ButtonLeft);
    handbrakeInput = Held(controls.ButtonHandBrake);
    startEngineInput = Held(controls.ButtonGas) > 0;
  } else {
    throttleInputTemp = keys.Held(in, "Throttle") ? 1.0f : 0.0f;
    brakeInputTemp = keys.Held(in, "Brake") ? 1.0f : 0.0f;
    steerInputTemp = keys.Held(in, "SteerLeft") ? -1.0f : keys.Held(in, "SteerRight") ? 1.0f : 0.0f;
    handbrakeInputTemp = keys.Held(in, "HandBrake") ? 1.0f : 0.0f;
    throttleInput = std::max(throttleInputTemp, Held(controls.ButtonGas));
    brakeInput = std::max(brakeInputTemp, Held(controls.ButtonBreak));
    const float buttons = Held(controls.ButtonRight) - Held(controls.ButtonLeft);
    // Steering is signed, so the larger value can't be taken as for the pedals: a left key's -1
    // would lose to an idle button's 0. The key wins whenever it is not 0.
    steerInput = steerInputTemp != 0 ? steerInputTemp : buttons;
    handbrakeInput = std::max(handbrakeInputTemp, Held(controls.ButtonHandBrake));
    startEngineInput = Held(controls.ButtonGas) > 0 || throttleInputTemp > 0 || keys.Held(in, "StartEngine");
  }

  const engine::Drivetrain* drive = drivetrain_.Get();
  targetGear = drive ? drive->gear : engine::Drivetrain::kNeutral;
  // The shifter keys must stay held, since a call with none of them down asks for neutral. With
  // reverse and third both held, the earlier name wins and the result is 0.
  if (drive && drive->shifter) targetGear = ShifterGear(keys, in);
}

}  // namespace game
