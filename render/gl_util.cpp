/*
 * Makes the GL objects the renderer draws with: linked shader programs, and the unit meshes that
 * draw-list instances scale and place. The shape functions append vertices and indices to CPU
 * vectors; BuildMesh and BuildFringeMesh upload these and record the layout in a vertex array,
 * together with the per-instance attributes read from a buffer the caller supplies. A GL context
 * must be current for all of it. Meshes are centred on the origin and one unit across, which the
 * scaling and culling in the draw list rely on.
 */
#include "render/gl_util.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/log.h"

namespace render {

namespace {

// Returns 0 after logging the driver's message, so callers need only test the handle.
GLuint Compile(const char* name, GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    engine::log::Error(std::string("render: shader ") + name + " failed to compile: " + buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Uploaded as it stands: BuildMesh points attribute 0 at the start and attribute 1 three floats
// in, so order and types must stay.
struct V {
  float p[3], n[3];
};

// Four vertices per face, 24 in all, because a corner shared between faces could not carry three
// different flat normals.
void Box(std::vector<V>& v, std::vector<unsigned>& idx) {
  const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (auto& f : faces) {
    engine::Vec3 n(f[0], f[1], f[2]);
    // u must not be parallel to the normal, or the cross product below would be zero; the top and
    // bottom faces therefore take X instead of Y.
    engine::Vec3 u = std::abs(n.y) > 0.5f ? engine::Vec3(1, 0, 0) : engine::Vec3(0, 1, 0);
    engine::Vec3 w = glm::cross(n, u);
    unsigned base = unsigned(v.size());
    for (int i = 0; i < 4; ++i) {
      // Walks round the face: (-,-), (+,-), (+,+), (-,+) in u and w. Triangles 0-1-2 and 0-2-3
      // fill the square only in this order.
      float a = (i == 0 || i == 3) ? -0.5f : 0.5f, b = (i < 2) ? -0.5f : 0.5f;
      engine::Vec3 p = n * 0.5f + u * a + w * b;
      v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
    }
    // Wind counter-clockwise seen from outside.
    engine::Vec3 p0(v[base].p[0], v[base].p[1], v[base].p[2]), p1(v[base + 1].p[0], v[base + 1].p[1], v[base + 1].p[2]),
        p2(v[base + 2].p[0], v[base + 2].p[1], v[base + 2].p[2]);
    bool ccw = glm::dot(glm::cross(p1 - p0, p2 - p0), n) > 0;
    if (ccw) idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
}

// A sphere of diameter 1; with `half` only its upper half (y >= 0), open at the equator.
void Sphere(std::vector<V>& v, std::vector<unsigned>& idx, int slices, int stacks, bool half = false) {
  for (int i = 0; i <= stacks; ++i) {
    // phi runs down from the top pole, to the bottom pole for a whole sphere and to the equator
    // for a half.
    float phi = engine::kPi * float(i) / float(stacks) * (half ? 0.5f : 1.0f);
    // The last column repeats the first, so each ring holds slices + 1 vertices and the index loop
    // can use a + 1 without wrapping.
    for (int j = 0; j <= slices; ++j) {
      float th = 2 * engine::kPi * float(j) / float(slices);
      float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      // On a unit sphere about the origin the position is also the normal; only the position is
      // halved, to a diameter of 1.
      v.push_back({{x * 0.5f, y * 0.5f, z * 0.5f}, {x, y, z}});
    }
  }
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      // a lies on ring i and b straight below it on the next ring. With 14 slices and 9 stacks
      // this makes 252 triangles, including the ones that collapse to nothing at the poles.
      unsigned a = unsigned(i * (slices + 1) + j), b = a + unsigned(slices + 1);
      idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
}

void Cylinder(std::vector<V>& v, std::vector<unsigned>& idx, int slices) {
  for (int j = 0; j <= slices; ++j) {
    float th = 2 * engine::kPi * float(j) / float(slices);
    float x = std::cos(th), z = std::sin(th);
    // Side vertices come in pairs, bottom then top, with level normals; even indices are therefore
    // the lower rim.
    v.push_back({{x * 0.5f, -0.5f, z * 0.5f}, {x, 0, z}});
    v.push_back({{x * 0.5f, 0.5f, z * 0.5f}, {x, 0, z}});
  }
  for (int j = 0; j < slices; ++j) {
    unsigned a = unsigned(2 * j);
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  // The caps get rim vertices of their own, since their normals point along Y and not outwards.
  for (float y : {-0.5f, 0.5f}) {
    unsigned center = unsigned(v.size());
    v.push_back({{0, y, 0}, {0, y * 2, 0}});
    for (int j = 0; j <= slices; ++j) {
      float th = 2 * engine::kPi * float(j) / float(slices);
      v.push_back({{std::cos(th) * 0.5f, y, std::sin(th) * 0.5f}, {0, y * 2, 0}});
    }
    for (int j = 0; j < slices; ++j) {
      unsigned a = center + 1 + unsigned(j);
      // The order turns over between the caps so that both face away from the cylinder.
      if (y > 0) idx.insert(idx.end(), {center, a + 1, a});
      else idx.insert(idx.end(), {center, a, a + 1});
    }
  }
}

void Quad(std::vector<V>& v, std::vector<unsigned>& idx) {
  v.push_back({{-0.5f, 0, -0.5f}, {0, 1, 0}});
  v.push_back({{0.5f, 0, -0.5f}, {0, 1, 0}});
  v.push_back({{0.5f, 0, 0.5f}, {0, 1, 0}});
  v.push_back({{-0.5f, 0, 0.5f}, {0, 1, 0}});
  // Wound to face up, along the +Y normal.
  idx.insert(idx.end(), {0, 2, 1, 0, 3, 2});
}

// The per-instance attributes 2..9 (model matrix, colour, unlit, soot, surface) from `instanceBuffer`.
void BindInstanceAttributes(GLuint instanceBuffer) {
  // glVertexAttribPointer records the buffer bound at the time of the call, in the vertex array
  // bound at that time; the caller must have bound its own first.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(GLuint(2 + c));
    // A mat4 attribute takes four locations, one per column of 16 bytes: column 2 goes to location
    // 4 at offset 32. The offset counts from the start of Instance, so model must remain its first
    // field.
    glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(sizeof(float) * 4 * c));
    // A divisor of 1 steps the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(GLuint(2 + c), 1);
  }
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)offsetof(Instance, color));
  glVertexAttribDivisor(6, 1);
  const size_t scalars[] = {offsetof(Instance, unlit), offsetof(Instance, soot), offsetof(Instance, surface)};
  for (int i = 0; i < 3; ++i) {
    glEnableVertexAttribArray(GLuint(7 + i));
    glVertexAttribPointer(GLuint(7 + i), 1, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)scalars[i]);
    glVertexAttribDivisor(GLuint(7 + i), 1);
  }
}

// A fringe corner: the edge end it sits on, the face's normal, the edge's other end with 0 on the
// edge / 1 on the outer side, and the way out of the face across the edge with 1 for a face seen
// from both sides.
struct FringeVertex {
  float p[3], n[3], other[4], out[4];
};

}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
  GLuint v = Compile(name, GL_VERTEX_SHADER, vs), f = Compile(name, GL_FRAGMENT_SHADER, fs);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // A shader still attached is only marked for deletion and goes away with the program, so nothing
  // else has to keep these handles.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    engine::log::Error(std::string("render: program ") + name + " failed to link: " + buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

MeshBuffers BuildMesh(Mesh mesh, GLuint instanceBuffer) {
  std::vector<V> v;
  std::vector<unsigned> idx;
  // Cylinder and Hemisphere both use 14 slices, so the rims of a capsule's parts meet vertex to
  // vertex; change them together.
  switch (mesh) {
    case Mesh::Cube: Box(v, idx); break;
    case Mesh::Sphere: Sphere(v, idx, 14, 9); break;
    case Mesh::Cylinder: Cylinder(v, idx, 14); break;
    case Mesh::Quad: Quad(v, idx); break;
    case Mesh::SphereLow: Sphere(v, idx, 8, 5); break;
    case Mesh::CylinderLow: Cylinder(v, idx, 7); break;
    case Mesh::Hemisphere: Sphere(v, idx, 14, 5, true); break;
    case Mesh::HemisphereLow: Sphere(v, idx, 8, 3, true); break;
    case Mesh::Count: break;
  }
  MeshBuffers m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(V)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), (void*)(3 * sizeof(float)));
  // The index buffer binding belongs to the vertex array, so it is made while that is bound and
  // must not be undone before the array is released.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  // Binds another array buffer, which does no harm to attributes 0 and 1: they already refer to
  // m.vbo.
  BindInstanceAttributes(instanceBuffer);
  glBindVertexArray(0);
  m.indexCount = GLsizei(idx.size());
  return m;
}

// Builds a thin strip along each straight edge of each face: 24 for the cube, 4 for the quad. For
// other meshes it returns before making any GL object, with m as default-constructed.
MeshBuffers BuildFringeMesh(Mesh mesh, GLuint instanceBuffer) {
  MeshBuffers m;
  if (mesh != Mesh::Cube && mesh != Mesh::Quad) return m;
  std::vector<FringeVertex> v;
  std::vector<unsigned> idx;
  const bool quad = mesh == Mesh::Quad;
  const engine::Vec3 cubeFaces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < (quad ? 1 : 6); ++f) {
    const engine::Vec3 n = quad ? engine::Vec3(0, 1, 0) : cubeFaces[f];
    const engine::Vec3 centre = quad ? engine::Vec3(0) : n * 0.5f;
    const engine::Vec3 u = std::abs(n.y) > 0.5f ? engine::Vec3(1, 0, 0) : engine::Vec3(0, 1, 0);
    const engine::Vec3 w = glm::cross(n, u);
    for (int e = 0; e < 4; ++e) {
      // e picks the edge on the +u, -u, +w or -w side; the edge itself runs along the other axis.
      // For the quad, e = 0 gives out (1, 0, 0) and an edge from (0.5, 0, 0.5) to (0.5, 0, -0.5).
      const engine::Vec3 out = (e < 2 ? u : w) * (e % 2 ? -1.0f : 1.0f);
      const engine::Vec3 along = e < 2 ? w : u;
      const engine::Vec3 a = centre + out * 0.5f - along * 0.5f, b = centre + out * 0.5f + along * 0.5f;
      const unsigned base = unsigned(v.size());
      // Corners 0 and 1 are the edge's ends a and b, 2 and 3 the same points again in reverse with
      // side 1. As stored the strip has no area; side, the other end and out are what a vertex
      // shader has to widen it with.
      for (int corner = 0; corner < 4; ++corner) {
        const engine::Vec3& at = corner == 0 || corner == 3 ? a : b;
        const engine::Vec3& to = corner == 0 || corner == 3 ? b : a;
        const float side = corner < 2 ? 0.0f : 1.0f;
        v.push_back({{at.x, at.y, at.z}, {n.x, n.y, n.z}, {to.x, to.y, to.z, side}, {out.x, out.y, out.z, quad ? 1.0f : 0.0f}});
      }
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FringeVertex)), v.data(), GL_STATIC_DRAW);
  // 10 and 11 because BindInstanceAttributes occupies 2 to 9. The three arrays are read in step,
  // one entry per attribute.
  const GLuint locations[] = {0, 1, 10, 11};
  const GLint sizes[] = {3, 3, 4, 4};
  const size_t offsets[] = {offsetof(FringeVertex, p), offsetof(FringeVertex, n), offsetof(FringeVertex, other),
                            offsetof(FringeVertex, out)};
  for (int i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(locations[i]);
    glVertexAttribPointer(locations[i], sizes[i], GL_FLOAT, GL_FALSE, sizeof(FringeVertex), (void*)offsets[i]);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
  BindInstanceAttributes(instanceBuffer);
  glBindVertexArray(0);
  m.indexCount = GLsizei(idx.size());
  return m;
}

// Clearing the handles makes a second call do nothing. The instance buffer is left alone, as it
// belongs to the caller and may serve several meshes.
void DestroyMesh(MeshBuffers& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  m = {};
}

}  // namespace render
