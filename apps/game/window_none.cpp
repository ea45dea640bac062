/*
 * Windowless build: no display is ever reported, so the game runs headless.
 */
#include "apps/game/window.h"

bool HasDisplay() { return false; }
std::unique_ptr<engine::Frontend> CreateWindow(const engine::Settings&) { return nullptr; }
