#pragma once
// Installing the interface into a world and a program:
//   InstallInterface   before the first scene is built: the platform flag the menu and the HUD
//                      read ("platform.android": the first interstitial and the banner load only
//                      there). The ads themselves are installed by game/online (InstallAds).
//   CopyStartupHostPlay  the network manager's HUD hand-over (NetworkMenager::onHudBound): writes
//                      StartupHostPlay into the HUD of the world's scene.
namespace engine {
class Settings;
class World;
}  // namespace engine

namespace game {

void InstallInterface(engine::World& world, const engine::Settings& settings);
void CopyStartupHostPlay(engine::World& world, int startupHostPlay);

}  // namespace game
