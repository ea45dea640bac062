#include "engine/vehicle/wheel.h"

namespace engine {

void Wheel::Awake() {}

}  // namespace engine
