/*
 * Ends its object after timer_dest seconds, through a delayed Destroy from Start or a coroutine
 * begun at each enabling.
 */
#include "game/vehicles/dest_obj.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

void Dest_obj::Start() {
  if (dest) world().Destroy(gameObject(), timer_dest);
}

void Dest_obj::OnEnable() {
  if (!dest) StartCoroutine(DisableLater());
}

engine::Routine Dest_obj::DisableLater() {
  co_await engine::WaitForSeconds(timer_dest);
  gameObject()->SetActive(false);
}

}  // namespace game
