/*
 * Connects the game program to the render library: it asks for a display and builds the window
 * from the run's settings.
 */
#include "apps/game/window.h"

#include "engine/settings/settings.h"
#include "render/window_frontend.h"

bool HasDisplay() { return render::DisplayAvailable(); }

std::unique_ptr<engine::Frontend> CreateWindow(const engine::Settings& settings) {
  render::WindowOptions options;
  options.keys.ApplySettings(settings);
  // The option's own value serves as the fallback, so a missing setting keeps the renderer's
  // default.
  options.antiAliasingSamples = settings.GetInt("window.antiAliasing", options.antiAliasingSamples);
  options.edgeSmoothing = settings.GetBool("window.edgeSmoothing", options.edgeSmoothing);
  options.edgeAntiAliasing = settings.GetInt("window.edgeAntiAliasing", options.edgeAntiAliasing);
  return render::CreateWindowFrontend(options);
}
