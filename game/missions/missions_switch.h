#pragma once
// SwitchMissionsOff: what the network manager's switchMissionsOff hook runs on a joined client
// and a dedicated server. The mission controller is disabled and its routines stopped, both
// markers, the fence and the arrow are hidden, the two mission lines emptied, and anything a
// mission had put into the world (parcel, point target, enemies, training target) removed, so
// no mission, marker or enemy shows there.
namespace engine {
class World;
}

namespace game {

void SwitchMissionsOff(engine::World& world);

}  // namespace game
