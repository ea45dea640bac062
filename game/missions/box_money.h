#pragma once
// boxMoney: a pick-up volume (a box trigger and a mesh) used three ways:
//   world money box  (both flags clear) pays AddMoney into "playerMoney" once per installation,
//                    remembered under "boxMoney_" + IdBox; a collected box stays without collider
//                    and picture in every later run
//   parcel           (TaskBox) reports RegisterBoxTaskBox and removes itself; turns 1 degree a
//                    frame about its own z
//   point target     (TaskToPoint) reports RegisterGetToPoint and removes itself; turns 1 degree
//                    a frame about its own y
// Only the local player collects: a collider tagged "Player" or "Vehicle" on layer 9 or 11 (the
// collider's own object, or the rigid body it belongs to, as a car's body collider does).
#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Collider;
class World;
}  // namespace engine

namespace game {

class boxMoney : public engine::Component {
 public:
  int32_t IdBox = 0;
  int32_t AddMoney = 0;
  bool TaskBox = false;
  bool TaskToPoint = false;

  bool worldBox() const { return !TaskBox && !TaskToPoint; }
  bool collected() const { return collected_; }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;

  // Whether a collider may collect pick-ups.
  static bool Collects(const engine::Collider* other);

 private:
  void SetCollectedLook();
  bool collected_ = false;
};

// Money boxes that share an IdBox with an earlier one (they would share one saved key). Each is
// logged as an error naming both objects; the content leaves the later one out.
std::vector<boxMoney*> DuplicateBoxIds(const std::vector<boxMoney*>& boxes);

}  // namespace game
