// Collider shapes: what a Shape may be, and its Bullet form.
#include <algorithm>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"
#include "engine/physics/bt_convert.h"

namespace engine::physics {
namespace {

float MaxAbs(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

}  // namespace

bool ValidShape(const Shape& s, glm::vec3 scale, std::string& why) {
  if (!Finite(scale) || MaxAbs(scale) <= 0) { why = "scale must be finite and non-zero"; return false; }
  if (!Finite(s.center)) { why = "centre is not finite"; return false; }
  switch (s.type) {
    case ShapeType::Box:
      if (!Finite(s.size) || s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0) { why = "box size must be positive"; return false; }
      break;
    case ShapeType::Sphere:
      if (!Finite(s.radius) || s.radius <= 0) { why = "sphere radius must be positive"; return false; }
      break;
    case ShapeType::Capsule:
      // A height below twice the radius is allowed; MakeShape then leaves no cylinder and the
      // capsule becomes a sphere.
      if (!Finite(s.radius) || s.radius <= 0 || !Finite(s.height) || s.height < 0) { why = "capsule radius must be positive and height not negative"; return false; }
      break;
    case ShapeType::Mesh:
      if (!s.mesh || s.mesh->indices.size() < 3 || s.mesh->indices.size() % 3 != 0) { why = "mesh needs whole triangles"; return false; }
      // MakeShape hands the indices to Bullet as they are, and one past the end would make it read
      // outside the vertex array.
      for (uint32_t i : s.mesh->indices) if (i >= s.mesh->vertices.size()) { why = "mesh index out of range"; return false; }
      for (auto& v : s.mesh->vertices) if (!Finite(v)) { why = "mesh vertex not finite"; return false; }
      break;
  }
  return true;
}

// Builds the Bullet shape. Standalone meshes keep their triangles; meshes on bodies become hulls.
btCollisionShape* MakeShape(ColliderRec& r, bool onBody) {
  // The result is returned, not stored in r.btShape, while a standalone mesh also fills
  // r.meshArray. FreeShape must therefore run before a rebuild, or the earlier array leaks.
  const Shape& s = r.shape;
  glm::vec3 k = glm::abs(r.scale);
  switch (s.type) {
    case ShapeType::Box: return new btBoxShape(Bt(s.size * k * 0.5f));
    case ShapeType::Sphere: return new btSphereShape(s.radius * MaxAbs(k));
    case ShapeType::Capsule: {
      float radius = s.radius * std::max(k.x, k.z);
      // The height spans the whole capsule, caps included, while Bullet takes only the cylinder
      // between them: radius 0.5 and height 2 at scale 1 leave 1, and height 0.8 would give -0.2,
      // clamped to 0.
      float cyl = std::max(0.0f, s.height * k.y - 2 * radius);
      return new btCapsuleShape(radius, cyl);
    }
    case ShapeType::Mesh: {
      if (onBody) {
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounds update for each point; recalcLocalAabb does it once
        // for the whole hull.
        for (auto& v : s.mesh->vertices) hull->addPoint(Bt(v * k), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        return hull;
      }
      // Bullet's array object keeps pointers, not copies, so these two vectors must stay unchanged
      // for as long as the shape lives.
      r.meshVertices.clear();
      for (auto& v : s.mesh->vertices) {
        glm::vec3 w = v * k;
        r.meshVertices.insert(r.meshVertices.end(), {w.x, w.y, w.z});
      }
      r.meshIndices.assign(s.mesh->indices.begin(), s.mesh->indices.end());
      r.meshArray = new btTriangleIndexVertexArray(
          static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), 3 * sizeof(int),
          static_cast<int>(r.meshVertices.size() / 3), r.meshVertices.data(), 3 * sizeof(float));
      return new btBvhTriangleMeshShape(r.meshArray, true);
    }
  }
  return nullptr;
}

void FreeShape(ColliderRec& r) {
  // The shape goes first because a triangle mesh shape refers to the array. Both pointers are
  // nulled, so a repeated call does nothing.
  delete r.btShape;
  r.btShape = nullptr;
  delete r.meshArray;
  r.meshArray = nullptr;
}

// The shape's own frame inside the owner frame.
btTransform ShapeOffset(const ColliderRec& r) {
  // Uses the signed scale, unlike MakeShape: centre (1, 0, 0) at scale (-2, 1, 1) lands at (-2, 0,
  // 0).
  return btTransform(btQuaternion::getIdentity(), Bt(r.shape.center * r.scale));
}

// The factories only fill in fields; ValidShape is what checks them.
Shape Shape::Box(glm::vec3 size, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Box;
  s.size = size;
  s.center = center;
  return s;
}
Shape Shape::Sphere(float radius, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}
Shape Shape::Capsule(float radius, float height, glm::vec3 center) {
  Shape s;
  s.type = ShapeType::Capsule;
  s.radius = radius;
  s.height = height;
  s.center = center;
  return s;
}
Shape Shape::Mesh(std::shared_ptr<const MeshData> mesh) {
  Shape s;
  s.type = ShapeType::Mesh;
  s.mesh = std::move(mesh);
  return s;
}

}  // namespace engine::physics
