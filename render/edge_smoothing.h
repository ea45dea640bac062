#pragma once
// Post-process anti-aliasing for drivers where multisampling is dear (software rasterisers): one
// full-screen pass over the finished 3D view that finds luma edges from the four neighbours and
// blends each edge pixel towards the neighbour across the edge, by how much it stands out from
// its surroundings. Flat areas and the inside of shapes are copied unchanged. Only .cpp files of
// render/ include this (it pulls in epoxy).
#include <epoxy/gl.h>

namespace render {

class EdgeSmoothing {
 public:
  EdgeSmoothing();
  ~EdgeSmoothing();
  EdgeSmoothing(const EdgeSmoothing&) = delete;
  EdgeSmoothing& operator=(const EdgeSmoothing&) = delete;

  bool ok() const { return program_ != 0; }
  // Draws `source` (a colour texture of w x h) smoothed into the framebuffer `target` of the same size.
  void Apply(GLuint source, GLuint target, int w, int h);

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint sourceLoc_ = -1;
};

}  // namespace render
