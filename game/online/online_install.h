#pragma once
// The web service clients' part of a run: InstallOnline reads the base addresses and the HTTP
// client's settings ("http.caFile", "http.timeoutSeconds", "http.connectTimeoutSeconds",
// "http.maxReplyBytes", "http.maxPictureBytes") into the world; InstallOnlineAutomation adds the
// dump section "online" (docs/automation.md).
#include <nlohmann/json.hpp>

namespace engine {
class App;
class Settings;
class World;
}  // namespace engine

namespace game {

void InstallOnline(engine::World& world, const engine::Settings& settings);
nlohmann::json OnlineDump(engine::World& world);
void InstallOnlineAutomation(engine::App& app);

}  // namespace game
