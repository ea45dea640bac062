#pragma once
// SceneRenderer: draws a DrawList with OpenGL 3.3 core into the currently bound framebuffer:
// the sky, the sun's shadow map (when the list asks for shadows), lit opaque shapes, see-through
// shapes far to near, then the blended effect triangles. Needs a current GL context for its whole
// life; create it after the context and destroy it before.
#include <memory>

#include "render/draw_list.h"

namespace engine {
class RenderSettings;
}  // namespace engine

namespace render {

struct FrameStats {
  size_t instances = 0;
  size_t drawCalls = 0;
  size_t shadowCasters = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool ok() const;
  // Edge anti-aliasing without a pass over the screen: after the opaque shapes and the sky, every
  // box's and quad's face edges get a fringe a pixel wide in the face's own shading, fading out
  // away from the face, so a sloped edge's staircase blends into what lies behind. Costs in
  // proportion to the edges' length on screen. Off by default.
  void SetEdgeFringes(bool on);
  bool edgeFringes() const;
  // Draws into a viewport of width x height pixels of the bound framebuffer.
  FrameStats Draw(const DrawList& list, const engine::RenderSettings& settings, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
