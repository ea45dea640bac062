#pragma once
// The window, when this build has one (GAME_RENDER); otherwise the game is headless only.
#include <memory>

#include "engine/app/frontend.h"

bool HasDisplay();
std::unique_ptr<engine::Frontend> CreateWindow();
