/*
 * Turns the visual components of a World into the flat lists of one frame, with no GPU calls.
 * Gather drives it: it empties the list, settles the view first because culling, shadow range and
 * distances depend on it, then sun and sky, and passes the shapes through a Gatherer. That one
 * picks the mesh, tests it against the frustum and files it under casters, opaque or see-through.
 * Lines, particles and skid marks follow as loose triangles in one shared vertex list, and name
 * plates come last.
 */
#include "render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "engine/visual/line_renderer.h"
#include "engine/visual/name_plate.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/render_settings.h"
#include "engine/visual/shape_visual.h"
#include "engine/visual/skid_marks.h"
#include "engine/visual/sky.h"

namespace render {

using namespace engine;

size_t DrawList::OpaqueCount() const {
  size_t n = 0;
  for (auto& v : opaque) n += v.size();
  return n;
}

// The vectors keep their capacity, so a list reused from frame to frame soon refills without
// allocating.
void DrawList::Clear() {
  for (auto& v : opaque) v.clear();
  for (auto& v : casters) v.clear();
  seeThrough.clear();
  effects.clear();
  plates.clear();
  culled = 0;
}

ViewSetup SetupView(const World& world, float aspect) {
  ViewSetup v;
  if (Camera* cam = ActiveCamera(world)) {
    v.hasCamera = true;
    v.eye = cam->transform().position();
    v.forward = cam->transform().forward();
    v.view = cam->ViewMatrix();
    v.projection = cam->ProjectionMatrix(aspect);
    v.farClip = cam->farClipPlane;
    v.fieldOfView = cam->fieldOfView;
  } else {
    // No camera: a fixed look at the origin so an empty scene still shows its sky.
    v.view = glm::lookAtLH(v.eye, Vec3(0), kUp);
    // The 60 degrees and the far plane at 1000 repeat the ViewSetup defaults, which stay in
    // fieldOfView and farClip on this path; change them together or the matrix and the fields
    // disagree.
    v.projection = glm::perspectiveLH_NO(60 * kDeg2Rad, aspect, 0.1f, 1000.0f);
  }
  return v;
}

namespace {

// Six planes with normals pointing inwards. They lie in the space the matrix takes its input in:
// Gather passes projection times view, so the tests run in world space.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    // Rows of the combined matrix give the planes (Gribb & Hartmann).
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w, and likewise for y and z; each sum and difference is
    // one of those bounds. The near plane as r3 + r2 fits the -w to w clip depth of
    // perspectiveLH_NO; a 0 to w depth would need r2 alone.
    planes[0] = r3 + r0; planes[1] = r3 - r0; planes[2] = r3 + r1;
    planes[3] = r3 - r1; planes[4] = r3 + r2; planes[5] = r3 - r2;
    // Dividing by the normal's length makes the plane value a true distance, which Sees can
    // compare with a radius.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  // Conservative: a sphere is refused only when it lies wholly behind one plane, so one near a
  // corner of the frustum may pass although nothing of it shows.
  bool Sees(const Vec3& c, float radius) const {
    for (const Vec4& p : planes) {
      if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    }
    return true;
  }
};

// Length of the longest axis column, the largest stretch the matrix gives along one of its axes.
float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// Radius over distance below which round shapes use the coarse meshes (about 12 pixels across on a
// 720-pixel-high view with a 60 degree field of view).
constexpr float kCoarseBelow = 0.008f;

// Gather fills this with a brace list in field order, so moving a field means changing that list
// too.
struct Gatherer {
  DrawList& out;
  Frustum frustum;
  Vec3 eye;
  bool shadows;
  Vec3 shadowCenter;
  float shadowRadius;

  void Add(Mesh mesh, const Mat4& model, const Vec4& color, bool unlit, bool castShadows, float soot = 0,
           float surface = 0) {
    Vec3 c(model[3]);
    // Half the diagonal of a unit cube is about 0.866, so this sphere encloses each unit mesh; a
    // cube scaled by 2 gets 1.74.
    float radius = MaxScale(model) * 0.87f;
    // Round shapes that are small on screen take the coarse mesh: the software rasteriser pays
    // for every vertex, and a head 30 m away has no use for 250 triangles.
    if (radius < Distance(c, eye) * kCoarseBelow) {
      // A sphere 0.25 across has radius 0.2175 and turns coarse beyond about 27 m. Cubes and quads
      // have no coarse form and stay as they are. The swap comes before the lists are filled, so a
      // shape and its shadow use the same mesh.
      if (mesh == Mesh::Sphere) mesh = Mesh::SphereLow;
      else if (mesh == Mesh::Cylinder) mesh = Mesh::CylinderLow;
      else if (mesh == Mesh::Hemisphere) mesh = Mesh::HemisphereLow;
    }
    // Only noted here: the caster test below must still run for a shape that is off screen.
    bool inView = frustum.Sees(c, radius);
    if (shadows && castShadows && color.a >= 0.99f &&
        Distance(c, shadowCenter) < shadowRadius + radius) {
      out.casters[size_t(mesh)].push_back(Instance{model, color, 0});
    }
    // Counts meshes, not components: a capsule out of view can add three.
    if (!inView) {
      ++out.culled;
      return;
    }
    Instance in{model, color, unlit ? 1.0f : 0.0f, soot, surface};
    // The same 0.99 limit as for casters, so a see-through shape never casts a shadow.
    if (color.a < 0.99f) {
      out.seeThrough.push_back({mesh, in, Distance(c, eye)});
    } else {
      out.opaque[size_t(mesh)].push_back(in);
    }
  }

  void AddShape(const ShapeVisual& s) {
    // Applied right to left: the size (added per shape below), the shape's own rotation, its
    // centre offset, then the object's transform.
    Mat4 base = s.transform().localToWorld() * glm::translate(Mat4(1), s.center) * glm::mat4_cast(s.rotation);
    const Vec3& z = s.size;
    const Vec4& color = s.DrawnColor();
    const bool unlit = s.DrawnUnlit();
    const float soot = s.DrawnSoot();
    const float surface = float(s.surface);
    switch (s.shape) {
      case Shape::Box: Add(Mesh::Cube, glm::scale(base, z), color, unlit, s.castShadows, soot, surface); break;
      case Shape::Sphere: Add(Mesh::Sphere, glm::scale(base, z), color, unlit, s.castShadows, soot); break;
      case Shape::Cylinder: Add(Mesh::Cylinder, glm::scale(base, z), color, unlit, s.castShadows, soot); break;
      // A flat quad (ground, road, decal) has nothing below it to shade: it casts no shadow.
      case Shape::Quad: Add(Mesh::Quad, glm::scale(base, Vec3(z.x, 1, z.z)), color, unlit, false, soot, surface); break;
      // The height includes both caps. Size (0.5, 1.8, 0.5) gives r 0.25 and a middle part of 1.3,
      // with caps at +0.65 and -0.65. A height below the width is raised to it, so the middle is
      // never negative; at 0 the cylinder is dropped and the two halves meet as a ball.
      case Shape::Capsule: {
        float r = z.x * 0.5f;
        float h = std::max(z.y, z.x);
        float mid = h - 2 * r;
        if (mid > 1e-4f) Add(Mesh::Cylinder, glm::scale(base, Vec3(z.x, mid, z.z)), color, unlit, s.castShadows, soot);
        // Two half spheres, the bottom one turned over (a turn, not a mirror, keeps the winding).
        for (float sign : {-1.0f, 1.0f}) {
          Mat4 m = glm::translate(base, Vec3(0, sign * mid * 0.5f, 0));
          if (sign < 0) m = glm::rotate(m, kPi, Vec3(1, 0, 0));
          Add(Mesh::Hemisphere, glm::scale(m, Vec3(z.x, z.x, z.z)), color, unlit, s.castShadows, soot);
        }
        break;
      }
    }
  }

  // A quad from a to b of the given half-widths, turned to face the eye.
  void Ribbon(const Vec3& a, const Vec3& b, float wa, float wb, const Vec4& ca, const Vec4& cb) {
    Vec3 along = b - a;
    Vec3 side = glm::cross(along, eye - (a + b) * 0.5f);
    // The cross product vanishes when both ends coincide or the segment points straight at the
    // eye; normalising it would divide by zero.
    if (glm::dot(side, side) < 1e-12f) return;
    side = glm::normalize(side);
    Vec3 a0 = a - side * wa, a1 = a + side * wa, b0 = b - side * wb, b1 = b + side * wb;
    auto& e = out.effects;
    e.insert(e.end(), {{a0, ca}, {a1, ca}, {b1, cb}, {a0, ca}, {b1, cb}, {b0, cb}});
  }

  void Billboard(const Vec3& p, float half, const Vec4& color, const Vec3& right, const Vec3& up) {
    Vec3 r = right * half, u = up * half;
    auto& e = out.effects;
    e.insert(e.end(), {{p - r - u, color}, {p + r - u, color}, {p + r + u, color},
                       {p - r - u, color}, {p + r + u, color}, {p - r + u, color}});
  }
};

}  // namespace

void Gather(const World& world, float aspect, DrawList& out) {
  out.Clear();
  out.view = SetupView(world, aspect);
  const RenderSettings& rs = RenderSettings::Get(world);

  // The first directional light found is the sun; the loop stops there and other lights are passed
  // over.
  for (Light* l : world.FindObjectsOfType<Light>()) {
    if (l->type != LightType::Directional) continue;
    out.sun.present = true;
    out.sun.direction = l->direction();
    out.sun.color = l->color;
    out.sun.intensity = l->intensity;
    out.sun.shadowMode = !rs.shadows || l->shadows == LightShadows::None ? 0
                         : l->shadows == LightShadows::Hard               ? 1
                                                                          : 2;
    out.sun.shadowStrength = l->shadowStrength;
    break;
  }

  out.sky = {rs.skyTopColor, rs.skyHorizonColor, rs.groundColor};
  if (const Sky* sky = world.FindObjectOfType<Sky>()) out.sky = {sky->topColor, sky->horizonColor, sky->groundColor};

  // Casters are kept in a sphere pushed ahead of the eye. With a shadow distance of 100 its centre
  // is 50 ahead and its radius 75, so it reaches from 25 behind the eye to 125 in front.
  float shadowDistance = std::min(rs.shadowDistance, out.view.farClip);
  Gatherer g{out, Frustum(out.view.projection * out.view.view), out.view.eye, out.sun.shadowMode > 0,
             out.view.eye + out.view.forward * (shadowDistance * 0.5f), shadowDistance * 0.75f};

  for (ShapeVisual* s : world.FindObjectsOfType<ShapeVisual>()) g.AddShape(*s);

  // Near to far: the software rasteriser skips pixels already covered by something nearer.
  for (auto& v : out.opaque) {
    // Squared distances give the same order without a root per comparison.
    const Vec3 eye = out.view.eye;
    std::sort(v.begin(), v.end(), [&eye](const Instance& a, const Instance& b) {
      Vec3 da = Vec3(a.model[3]) - eye, db = Vec3(b.model[3]) - eye;
      return glm::dot(da, da) < glm::dot(db, db);
    });
  }
  // Blending needs the farther surface drawn first, or the nearer one would not tint it.
  std::sort(out.seeThrough.begin(), out.seeThrough.end(),
            [](const SeeThrough& a, const SeeThrough& b) { return a.distance > b.distance; });

  for (LineRenderer* l : world.FindObjectsOfType<LineRenderer>()) {
    int n = l->positionCount();
    for (int i = 0; i + 1 < n; ++i) {
      // Width and colour run by point index, not by length: with three points the segments cover 0
      // to 0.5 and 0.5 to 1, however long each is.
      float ta = n > 1 ? float(i) / float(n - 1) : 0, tb = n > 1 ? float(i + 1) / float(n - 1) : 1;
      g.Ribbon(l->WorldPosition(i), l->WorldPosition(i + 1),
               0.5f * LerpUnclamped(l->startWidth, l->endWidth, ta),
               0.5f * LerpUnclamped(l->startWidth, l->endWidth, tb),
               glm::mix(l->startColor, l->endColor, ta), glm::mix(l->startColor, l->endColor, tb));
    }
  }

  // The inverse view matrix maps camera to world, so its first two columns are the camera's right
  // and up axes, shared by all billboards.
  Mat4 inv = glm::inverse(out.view.view);
  Vec3 camRight(inv[0]), camUp(inv[1]);
  for (ParticleEffect* fx : world.FindObjectsOfType<ParticleEffect>()) {
    for (const Particle& p : fx->particles()) {
      if (!g.frustum.Sees(p.position, p.size)) continue;
      // A particle with no lifetime takes the end colour instead of dividing by zero.
      float k = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
      g.Billboard(p.position, p.size * 0.5f, glm::mix(fx->startColor, fx->endColor, k), camRight, camUp);
    }
  }

  for (SkidMarks* sm : world.FindObjectsOfType<SkidMarks>()) {
    const auto& marks = sm->marks();
    float half = sm->width * 0.5f;
    for (const SkidMark& m : marks) {
      // A mark without a predecessor starts a strip; it is drawn as the near end of the next
      // mark's quad.
      if (m.previous < 0) continue;
      const SkidMark& p = marks[size_t(m.previous)];
      if (!g.frustum.Sees(m.position, 3)) continue;
      Vec4 cp = sm->color * Vec4(1, 1, 1, p.intensity), cm = sm->color * Vec4(1, 1, 1, m.intensity);
      // The first mark of a strip borrows the sideways direction of its successor. Later marks use
      // their own at both quads they belong to, so neighbouring quads share an edge without a gap.
      Vec3 sp = (p.previous >= 0 ? p.sideways : m.sideways) * half, sc = m.sideways * half;
      auto& e = out.effects;
      e.insert(e.end(), {{p.position - sp, cp}, {p.position + sp, cp}, {m.position + sc, cm},
                         {p.position - sp, cp}, {m.position + sc, cm}, {m.position - sc, cm}});
    }
  }

  for (NamePlate* np : world.FindObjectsOfType<NamePlate>()) {
    Vec3 p = np->transform().position() + Vec3(0, np->heightOffset, 0);
    float d = Distance(p, out.view.eye);
    if (d > np->maxDistance || np->alpha <= 0.001f) continue;
    // Depth along the view direction: a point behind the eye, or nearly level with it, has no
    // usable screen position.
    if (glm::dot(p - out.view.eye, out.view.forward) <= 0.1f) continue;
    Vec4 a(1, 1, 1, Clamp01(np->alpha));
    out.plates.push_back({p, np->text, np->textColor * a, np->fill, np->barColor * a, np->barBackColor * a, d});
  }
  // Far plates first so near ones draw on top.
  std::sort(out.plates.begin(), out.plates.end(),
            [](const PlateItem& a, const PlateItem& b) { return a.distance > b.distance; });
}

}  // namespace render
