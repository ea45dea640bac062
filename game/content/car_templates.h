#pragma once
// The vehicle templates "PrefCar/Car_1" .. "PrefCar/Car_4", each a car of its own (body size,
// mass, power, top speed, price, armour, icon), built the same way:
//
//   Car_n (tag "Vehicle", layer 9; RigidBody, the body's BoxCollider `myCol`, NetworkIdentity,
//   |      Drivetrain, Axles, AxisCarController, CarDynamics, SoundController, CarDamage,
//   |      VehicleInfo, SyncCar, SyncVehicleHP)
//   +- Body, Cabin       the look of the body (VehicleInfo.carMesh)
//   +- Wheels            Wheel_FL, Wheel_FR, Wheel_RL, Wheel_RR (Wheel), each with its Visual
//   +- PointDriver       the seat
//   +- PointCam          the camera anchor while driving
//   +- SteeringWheel     with PointLeftHand and PointRigthHand on its rim
//   +- CameraCar         the in-car camera (off until the view button selects it)
//
// The root carries the body collider, so a hit on the car names the entity ("Vehicle 7").
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

struct CarModel {
  int id;               // n of "PrefCar/Car_n"
  const char* label;
  float width, height, length;  // body, metres
  float mass;           // kg
  float maxPower;       // kW
  float topSpeed;       // km/h
  int price;
  int armor;
  float r, g, b;        // paint
};

// The models, in id order.
const std::vector<CarModel>& CarModels();
std::string CarTemplatePath(int id);
std::vector<std::string> CarTemplatePaths();

engine::GameObject* BuildCar(engine::World& world, const CarModel& model);
// Registers every model's template with the world's resources.
void RegisterCarTemplates(engine::World& world);

}  // namespace game
