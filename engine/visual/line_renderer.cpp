/*
 * Gives a line's points in world space, whichever space they are stored in.
 */
#include "engine/visual/line_renderer.h"

#include "engine/core/transform.h"

namespace engine {

Vec3 LineRenderer::WorldPosition(int i) const {
  const Vec3& p = positions.at(static_cast<size_t>(i));
  return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace engine
