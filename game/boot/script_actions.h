#pragma once
// The game's own script actions and dump sections (docs/automation.md).
namespace engine {
class App;
}

namespace game {

// {"prefs": {...}} and the "prefs" dump section (every saved key).
void InstallPrefsAutomation(engine::App& app);
// press, hold, release, type, joystick, slider, select, and the "ui" dump section.
void InstallUiAutomation(engine::App& app);

}  // namespace game
