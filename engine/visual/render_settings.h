#pragma once
// RenderSettings: the world's look that is not tied to one object: the quality level, the global
// shadow switch, ambient light, fog and the sky colours. One per world, kept as a world system so
// it survives scene loads (game code sets quality once; scenes set their sky).
//
// Of(world) returns it, adding a default one on first use. Call it from components (start-up or
// update) or at program set-up, not from inside another system's callback.
#include "engine/core/system.h"
#include "engine/math/math.h"

namespace engine {

class World;

class RenderSettings : public System {
 public:
  int qualityLevel = 3;         // 0 lowest (dedicated server) to 5
  // false when nothing will draw this world (a headless game, a dedicated server): components
  // that only shape what is seen (the figure's pose) skip their work.
  bool drawn = true;
  float renderScale = 1;        // the 3D view's resolution as a share of the window's (0.25..1);
                                // the UI stays sharp. Lower it where pixels are expensive.
  bool shadows = true;          // master switch over every light's own shadow mode
  float shadowDistance = 60;    // metres from the camera that the sun's shadow map covers
  Vec3 ambientColor{0.42f, 0.45f, 0.52f};
  bool fog = true;
  Vec3 fogColor{0.70f, 0.78f, 0.88f};
  float fogStartFraction = 0.6f;  // fog starts at this fraction of the camera's far distance
  Vec3 skyTopColor{0.30f, 0.50f, 0.85f};
  Vec3 skyHorizonColor{0.72f, 0.80f, 0.90f};
  Vec3 groundColor{0.35f, 0.33f, 0.30f};

  static RenderSettings& Of(World& world);
  // Read-only view for drawing: the world's settings, or the defaults when it has none.
  static const RenderSettings& Get(const World& world);
};

}  // namespace engine
