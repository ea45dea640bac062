#pragma once
// The web service clients' ties to the network manager, which lives in game/net and cannot see
// game/online: the first-name check starts phpForm's connectivity check; on a dedicated server
// the map's HUD gets the players-online reporter (phpChangePlayersOnline, the HUD's
// `phpChangePlayers`) and the manager's count changes reach it with the server's game port.
// Only a dedicated server reports: a player's game never appears in the service's list.
namespace engine {
class World;
}

namespace game {

class NetworkMenager;

void InstallOnlineLinks(engine::World& world, NetworkMenager& manager);

}  // namespace game
