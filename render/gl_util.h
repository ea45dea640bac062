#pragma once
// Small OpenGL helpers shared by the renderers: shader programs and the unit meshes. Only .cpp
// files of render/ include this (it pulls in epoxy).
#include <epoxy/gl.h>

#include <string>

#include "render/draw_list.h"

namespace render {

// Compiles and links a vertex + fragment program; 0 (and a log line) on failure.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

struct MeshBuffers {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
};
// Unit meshes centred on the origin (see ShapeVisual for their axes), position + normal per vertex.
// Each VAO also has the per-instance attributes 2..8 (model matrix, colour, unlit, soot) bound to
// `instanceBuffer`.
MeshBuffers BuildMesh(Mesh mesh, GLuint instanceBuffer);
// The edge fringes of a box's six faces or of a quad's one: per face edge a strip that starts on
// the edge and that the fringe shader widens outwards on screen (attributes 0, 1, 10, 11 and the
// instance attributes). Empty (vao 0) for the round meshes.
MeshBuffers BuildFringeMesh(Mesh mesh, GLuint instanceBuffer);
void DestroyMesh(MeshBuffers& m);

}  // namespace render
