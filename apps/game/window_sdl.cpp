#include "apps/game/window.h"

#include "render/window_frontend.h"

bool HasDisplay() { return render::DisplayAvailable(); }

std::unique_ptr<engine::Frontend> CreateWindow() {
  render::WindowOptions options;
  return render::CreateWindowFrontend(options);
}
