#include "engine/net/net_identity.h"

#include "engine/core/game_object.h"
#include "engine/net/net_behaviour.h"

namespace engine::net {

const std::vector<NetworkBehaviour*>& NetworkIdentity::behaviours() {
  if (!collected_) {
    collected_ = true;
    behaviours_ = gameObject()->GetComponentsInChildren<NetworkBehaviour>(true);
  }
  return behaviours_;
}

}  // namespace engine::net
