// The vehicle templates (see car_templates.h for their shape).
#include "game/content/car_templates.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/net_identity.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicle/axles.h"
#include "engine/vehicle/car_damage.h"
#include "engine/vehicle/car_dynamics.h"
#include "engine/vehicle/drivetrain.h"
#include "engine/vehicle/sound_controller.h"
#include "engine/vehicle/wheel.h"
#include "engine/visual/camera.h"
#include "engine/visual/shape_visual.h"
#include "game/content/vehicle_effects.h"
#include "game/net/sync_car.h"
#include "game/net/sync_car_damage.h"
#include "game/net/sync_car_motion_link.h"
#include "game/net/sync_vehicle_hp.h"
#include "engine/audio/audio_clip.h"
#include "engine/visual/particle_effect.h"
#include "game/vehicles/axis_car_controller.h"
#include "game/vehicles/destroy_wheel.h"
#include "game/vehicles/vehicle_camera_feed.h"
#include "game/vehicles/vehicle_info.h"
#include "game/character/camera_view_vehicle.h"

namespace game {

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
namespace layer = engine::physics::layer;

// Also serves as the hubs' height in BuildCar, which puts the bottom of the tyres at the root's y
// = 0.
constexpr float kWheelRadius = 0.34f;
constexpr float kClearance = 0.25f;  // body floor above the hubs' bottom

GameObject* Point(engine::World& w, const char* name, GameObject* parent, Vec3 local) {
  GameObject* o = w.CreateObject(name, parent);
  o->transform().SetLocalPosition(local);
  return o;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The rows are filled by position in CarModel's field order: the Sedan's 1300, 110,
// 180, 5000, 300 are mass, power, top speed, price and armour.
const std::vector<CarModel>& CarModels() {
  static const std::vector<CarModel> models = {
      {1, "Hatchback", 1.70f, 1.35f, 3.8f, 1000, 70, 150, 2000, 200, 0.80f, 0.20f, 0.15f},
      {2, "Sedan", 1.80f, 1.45f, 4.5f, 1300, 110, 180, 5000, 300, 0.20f, 0.35f, 0.75f},
      {3, "Pickup", 1.95f, 1.80f, 5.1f, 1900, 150, 165, 8000, 500, 0.35f, 0.40f, 0.30f},
      {4, "Sports", 1.90f, 1.15f, 4.4f, 1250, 240, 250, 15000, 250, 0.95f, 0.75f, 0.10f},
  };
  return models;
}

// The one place that forms the path. Registration and the network identity's assetPath both use
// it, so the two cannot drift apart.
std::string CarTemplatePath(int id) { return "PrefCar/Car_" + std::to_string(id); }

std::vector<std::string> CarTemplatePaths() {
  std::vector<std::string> out;
  for (const CarModel& m : CarModels()) out.push_back(CarTemplatePath(m.id));
  return out;
}

// Assembles a car from one table row and returns its root. Most measurements derive from the
// model's width, height and length, so a new row needs no other code here; components that refer
// to child objects are filled in after those children exist.
GameObject* BuildCar(engine::World& w, const CarModel& m) {
  GameObject* root = w.CreateObject("Car_" + std::to_string(m.id));
  // The weapon and rocket code test this tag on the object that owns the collider, so the tag and
  // the body's BoxCollider must stay on the same object.
  root->SetTag("Vehicle");
  root->SetLayer(layer::Vehicle);
  auto* body = root->AddComponent<engine::RigidBody>();
  body->SetMass(m.mass);
  const float floor = kClearance;
  const float bodyHeight = m.height * 0.55f;
  auto* box = root->AddComponent<engine::BoxCollider>();
  // The box runs from the floor to the full height. For the Hatchback, height 1.35 and floor 0.25
  // give a box 1.10 tall centred at 0.80, leaving the space below the floor open.
  box->SetSize(Vec3(m.width, m.height - floor, m.length));
  box->SetCenter(Vec3(0, floor + (m.height - floor) / 2, 0));

  auto* identity = root->AddComponent<engine::net::NetworkIdentity>();
  identity->assetPath = CarTemplatePath(m.id);

  // The look: a lower body and a cabin set back a little.
  const Vec4 paint(m.r, m.g, m.b, 1);
  GameObject* shell = w.CreateObject("Body", root);
  auto* shellVisual = shell->AddComponent<engine::ShapeVisual>(engine::Shape::Box, Vec3(m.width, bodyHeight, m.length), paint);
  shellVisual->center = Vec3(0, floor + bodyHeight / 2, 0);
  GameObject* cabin = w.CreateObject("Cabin", root);
  // The cabin takes the height the lower body leaves, so the two together are as tall as the
  // collider: for the Hatchback 0.7425 of body and 0.3575 of cabin.
  const Vec3 cabinSize(m.width * 0.9f, m.height - floor - bodyHeight, m.length * 0.5f);
  auto* cabinVisual = cabin->AddComponent<engine::ShapeVisual>(engine::Shape::Box, cabinSize,
                                                               Vec4(0.15f, 0.18f, 0.22f, 1));
  // Set back by a twentieth of the length, 0.19 for the Hatchback.
  cabinVisual->center = Vec3(0, floor + bodyHeight + cabinSize.y / 2, -m.length * 0.05f);

  // Wheels at the corners, under "Wheels".
  GameObject* wheels = w.CreateObject("Wheels", root);
  // Half the track and half the wheelbase, drawn in from the body's sides and ends. The Hatchback
  // gets x = 0.70 and z = 1.15, and the four hubs are the sign combinations of these.
  const float x = m.width / 2 - 0.15f, z = m.length / 2 - 0.75f;
  const struct {
    const char* name;
    Vec3 hub;
  } hubs[4] = {{"Wheel_FL", {-x, kWheelRadius, z}},
               {"Wheel_FR", {x, kWheelRadius, z}},
               {"Wheel_RL", {-x, kWheelRadius, -z}},
               {"Wheel_RR", {x, kWheelRadius, -z}}};
  for (const auto& h : hubs) {
    GameObject* wo = Point(w, h.name, wheels, h.hub);
    GameObject* visual = w.CreateObject("Visual", wo);
    // The tyre's size is its diameter, width and diameter, so it follows kWheelRadius just as the
    // Wheel and the rim collider do.
    auto* tyre = visual->AddComponent<engine::ShapeVisual>(engine::Shape::Cylinder,
                                                           Vec3(kWheelRadius * 2, 0.24f, kWheelRadius * 2),
                                                           Vec4(0.08f, 0.08f, 0.08f, 1));
    tyre->rotation = engine::Euler(0, 0, 90);  // the cylinder's axis along x
    auto* wheel = wo->AddComponent<engine::Wheel>();
    wheel->radius = kWheelRadius;
    // The wheel's own collider stays off until a wreck tears the wheel off.
    auto* rim = wo->AddComponent<engine::SphereCollider>();
    rim->SetRadius(kWheelRadius);
    wo->AddComponent<DestroyWheel>()->myCollider = rim;
  }

  // The descriptor's points: seat on the left, the wheel ahead of it, the camera anchor above.
  const float seatX = -m.width * 0.22f;
  // The seat, the steering wheel and the inside camera share seatX, so they stay in line with each
  // other; for the Hatchback it is -0.374, on the left.
  GameObject* seat = Point(w, "PointDriver", root, Vec3(seatX, floor - 0.15f, -0.1f));
  GameObject* camPoint = Point(w, "PointCam", root, Vec3(0, m.height + 0.2f, 0));
  GameObject* steering = Point(w, "SteeringWheel", root, Vec3(seatX, floor + 0.75f, 0.45f));
  // The tilt is set on the visual, not on the object's transform, so it does not rotate the hand
  // points created under the wheel below.
  steering->AddComponent<engine::ShapeVisual>(engine::Shape::Cylinder, Vec3(0.36f, 0.04f, 0.36f),
                                              Vec4(0.1f, 0.1f, 0.1f, 1))
      ->rotation = engine::Euler(70, 0, 0);
  // The hand points are children of the steering wheel, so they turn with it. At 0.17 either side
  // they sit just inside the rim, whose radius is 0.18.
  GameObject* leftHand = Point(w, "PointLeftHand", steering, Vec3(-0.17f, 0, 0));
  GameObject* rightHand = Point(w, "PointRigthHand", steering, Vec3(0.17f, 0, 0));
  GameObject* carCam = Point(w, "CameraCar", root, Vec3(seatX, floor + 1.0f, -0.15f));
  auto* inside = carCam->AddComponent<engine::Camera>();
  inside->fieldOfView = 55;
  inside->SetEnabled(false);

  // The vehicle package.
  auto* drive = root->AddComponent<engine::Drivetrain>();
  drive->Price = m.price;
  drive->Armor = m.armor;
  drive->IconVehicle = "Icons/Vehicles/Car_" + std::to_string(m.id);
  drive->maxPower = m.maxPower;
  drive->topSpeed = m.topSpeed;
  drive->speed_car = static_cast<int>(m.topSpeed);  // the model's rating until it drives
  root->AddComponent<engine::Axles>();
  root->AddComponent<AxisCarController>();
  auto* dynamics = root->AddComponent<engine::CarDynamics>();
  // Lower than the middle of the body box, which makes the car harder to tip over: 0.40 against
  // 0.80 for the Hatchback.
  dynamics->centerOfMass = Vec3(0, floor + 0.15f, 0);
  // Scaled by mass so that every model has the same limit on braking per kilogram: 12000 for the
  // 1000 kg Hatchback, 22800 for the 1900 kg Pickup.
  dynamics->maxBrakeForce = m.mass * 12;
  auto* sounds = root->AddComponent<engine::SoundController>();
  sounds->engineThrottle = engine::LoadAudioClip(w.resources(), kEngineSoundPath);
  sounds->skid = engine::LoadAudioClip(w.resources(), kSkidSoundPath);
  root->AddComponent<engine::CarDamage>();

  auto* info = root->AddComponent<VehicleInfo>();
  info->_TypeVehicle = TypeVehicle::Car;
  info->PointCam = camPoint;
  info->PointDriver = seat;
  info->SteeringWheel = steering;
  info->PointLeftHand = leftHand;
  info->PointRigthHand = rightHand;
  info->CameraCar = carCam;
  // Lists only the lower body and the cabin; the wheels and the steering wheel are separate
  // visuals outside this list.
  info->carMesh = {shellVisual, cabinVisual};
  root->AddComponent<VehicleInfoCameraFeed>();
  // Goes on the inside camera's object, unlike the components around it, which belong on the root.
  carCam->AddComponent<CameraViewVehicle>();

  auto* car = root->AddComponent<SyncCar>();
  car->Wheels = wheels;
  // The same box that was sized above, so SyncCar and a shot at the car deal with one collider.
  car->myCol = box;
  // What the car can travel in a second at its top speed, with room for a fall.
  car->maxTravelSpeed = m.topSpeed / 3.6f * 1.5f;
  // Sits on top of the lower body, 0.6 behind the nose: (0, 0.9925, 1.3) for the Hatchback.
  car->SmokeBlack = AddSmokeBlack(w, root, Vec3(0, floor + bodyHeight, m.length / 2 - 0.6f));
  root->AddComponent<SyncCarMotion>();
  root->AddComponent<SyncCarDamage>();
  root->AddComponent<SyncVehicleHP>();
  return root;
}

// Stores one builder per path and creates no car itself. Each lambda holds its own copy of the
// model, so it does not depend on the loop's reference.
void RegisterCarTemplates(engine::World& world) {
  for (const CarModel& m : CarModels()) {
    world.resources().RegisterTemplate(CarTemplatePath(m.id), [m](engine::World& w) { return BuildCar(w, m); });
  }
}

}  // namespace game
