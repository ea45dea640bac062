#pragma once
// The window, when this build has one (GAME_RENDER); otherwise the game is headless only.
#include <memory>

#include "engine/app/frontend.h"

namespace engine {
class Settings;
}

bool HasDisplay();
// The key table comes from the run's settings ("keys").
std::unique_ptr<engine::Frontend> CreateWindow(const engine::Settings& settings);
