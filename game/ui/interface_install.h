#pragma once
// Installing the interface into a world and a program:
//   InstallInterface   before the first scene is built: the ads (InstallAds: the ad network system
//                      and the one MobileAdsScr) and the platform flag the menu and the HUD read
//                      ("platform.android": the first interstitial and the banner load only there).
//   InstallInterfaceAutomation  the "interface" dump section (InterfaceDump: "hud" and "menu")
//                      and the script action {"damage": N} (a hit of N on the local player).
//   CopyStartupHostPlay  the network manager's HUD hand-over (NetworkMenager::onHudBound): writes
//                      StartupHostPlay into the HUD of the world's scene.
namespace engine {
class App;
class Settings;
class World;
}  // namespace engine

namespace game {

void InstallInterface(engine::World& world, const engine::Settings& settings);
void InstallInterfaceAutomation(engine::App& app);
void CopyStartupHostPlay(engine::World& world, int startupHostPlay);

}  // namespace game
