#pragma once
// DrawList: what one frame shows, gathered from a World without touching the GPU. The renderer
// uploads it; tests read it to check what would be drawn (culling, capsules, particles, plates).
//
// Gathering walks every active, enabled visual component: shapes become instances of the unit
// meshes (a capsule is a cylinder and two spheres), see-through shapes go to a list sorted far to
// near, and line strips, particles and skid marks become camera-facing triangles. Shapes outside
// the camera's frustum (which ends at its far clipping distance) are left out; shadow casters are
// kept within the sun's shadow distance even when off screen, so their shadows still fall in view.
#include <array>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class World;
class Camera;
}  // namespace engine

namespace render {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// The unit meshes; the Low ones are coarser stand-ins for shapes that cover only a few pixels.
// Hemispheres (the y >= 0 half of the sphere) cap capsules, whose other halves would be hidden.
enum class Mesh { Cube, Sphere, Cylinder, Quad, SphereLow, CylinderLow, Hemisphere, HemisphereLow, Count };
inline constexpr int kMeshCount = int(Mesh::Count);

struct Instance {
  Mat4 model{1};
  Vec4 color{1};
  float unlit = 0;
  float soot = 0;  // a material's charring, 0 clean .. 1 burnt
  float surface = 0;  // engine::Surface: the pattern drawn over the colour
};

struct SeeThrough {
  Mesh mesh = Mesh::Cube;
  Instance instance;
  float distance = 0;  // from the eye, for the far-to-near order
};

struct EffectVertex {
  Vec3 position{0};
  Vec4 color{1};
};

struct PlateItem {
  Vec3 worldPosition{0};
  std::string text;
  Vec4 textColor{1};
  float fill = -1;
  Vec4 barColor{1}, barBackColor{0};
  float distance = 0;
};

struct ViewSetup {
  bool hasCamera = false;
  Vec3 eye{0, 2, -5};
  Vec3 forward{0, 0, 1};
  Mat4 view{1}, projection{1};
  float farClip = 1000;
  float fieldOfView = 60;
};

struct SunSetup {
  bool present = false;
  Vec3 direction{0.3f, -1, 0.4f};  // the way the light travels
  Vec3 color{1};
  float intensity = 1;
  int shadowMode = 0;  // 0 none, 1 hard, 2 soft
  float shadowStrength = 0.8f;
};

struct SkySetup {
  Vec3 top{0.30f, 0.50f, 0.85f}, horizon{0.72f, 0.80f, 0.90f}, ground{0.35f, 0.33f, 0.30f};
};

struct DrawList {
  ViewSetup view;
  SunSetup sun;
  SkySetup sky;  // a Sky component's colours, else the render settings'
  std::array<std::vector<Instance>, kMeshCount> opaque;
  std::array<std::vector<Instance>, kMeshCount> casters;  // colour unused
  std::vector<SeeThrough> seeThrough;   // sorted far to near
  std::vector<EffectVertex> effects;    // triangles, blended
  std::vector<PlateItem> plates;
  size_t culled = 0;                    // shapes left out by the frustum test

  size_t OpaqueCount() const;
  void Clear();
};

// The view and projection of the world's active camera for a viewport aspect.
ViewSetup SetupView(const engine::World& world, float aspect);
void Gather(const engine::World& world, float aspect, DrawList& out);

}  // namespace render
