/*
 * Collects an entity's behaviours on the first call, then reloads each raw pointer from its ref
 * every time, so a destroyed one reads null.
 */
#include "engine/net/net_identity.h"

#include "engine/core/game_object.h"
#include "engine/net/net_behaviour.h"

namespace engine::net {

const std::vector<NetworkBehaviour*>& NetworkIdentity::behaviours() {
  if (!collected_) {
    collected_ = true;
    behaviours_ = gameObject()->GetComponentsInChildren<NetworkBehaviour>(true);
    for (NetworkBehaviour* b : behaviours_) refs_.emplace_back(b);
  }
  for (size_t i = 0; i < refs_.size(); ++i) behaviours_[i] = refs_[i].Get();
  return behaviours_;
}

}  // namespace engine::net
