/*
 * Gives access to the world's single set of interface links.
 */
#include "game/ui/interface_links.h"

#include "engine/core/service.h"

namespace game {

InterfaceLinks& InterfaceLinks::Of(engine::World& world) { return engine::ServiceOf<InterfaceLinks>(world); }

}  // namespace game
