#include "render/edge_smoothing.h"

#include "render/gl_util.h"

namespace render {

namespace {

// One triangle that covers the screen, made from the vertex index (no buffers).
const char* kVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Edge pixels only: the contrast of the cross of neighbours must pass both an absolute floor (so
// dark noise stays) and a share of the brightest. The edge runs along the axis with the smaller
// second difference; the pixel is mixed with its neighbour across it, up to half and half, more
// the more it differs from the neighbours' mean: a pixel on a straight edge a little, the corner
// of a staircase step more. Unfiltered fetches only: on Mesa's llvmpipe the same pass with
// filtered taps cost half as much again.
const char* kFragment = R"(#version 330 core
out vec4 color;
uniform sampler2D source;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(source, 0) - 1;
  vec4 m = texelFetch(source, p, 0);
  vec3 n = texelFetch(source, ivec2(p.x, min(p.y + 1, top.y)), 0).rgb;
  vec3 s = texelFetch(source, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
  vec3 e = texelFetch(source, ivec2(min(p.x + 1, top.x), p.y), 0).rgb;
  vec3 w = texelFetch(source, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
  float lm = luma(m.rgb), ln = luma(n), ls = luma(s), le = luma(e), lw = luma(w);
  float hi = max(max(max(ln, ls), max(le, lw)), lm);
  float lo = min(min(min(ln, ls), min(le, lw)), lm);
  float contrast = hi - lo;
  bool alongX = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm);
  vec3 before = alongX ? s : w, after = alongX ? n : e;
  float lb = alongX ? ls : lw, la = alongX ? ln : le;
  vec3 across = abs(lb - lm) > abs(la - lm) ? before : after;
  float stand = clamp(abs((ln + ls + le + lw) * 0.25 - lm) / max(contrast, 1e-4), 0.0, 1.0);
  float blend = contrast < max(0.05, hi * 0.125) ? 0.0 : 0.5 * min(1.0, stand * 1.5);
  color = vec4(mix(m.rgb, across, blend), m.a);
}
)";

}  // namespace

EdgeSmoothing::EdgeSmoothing() {
  program_ = BuildProgram("edge smoothing", kVertex, kFragment);
  if (!program_) return;
  sourceLoc_ = glGetUniformLocation(program_, "source");
  glGenVertexArrays(1, &vao_);
}

EdgeSmoothing::~EdgeSmoothing() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void EdgeSmoothing::Apply(GLuint source, GLuint target, int w, int h) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glUniform1i(sourceLoc_, 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
}

}  // namespace render
