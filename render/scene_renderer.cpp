/*
 * Draws one frame from a ready-made DrawList into whatever framebuffer is bound: shadow map,
 * opaque shapes, sky, edge fringes, see-through shapes, then effects. SceneRenderer hands
 * everything to Impl, which builds the programs, meshes and buffers once and keeps them from frame
 * to frame. Shape passes share one instance buffer that is filled again right before a draw, so an
 * upload and its draw call belong together. The later passes lean on GL state the earlier ones
 * leave behind, such as the bound shadow texture, blending and the depth mask, so their order
 * matters. The shadow map outlives the frame and is redrawn only when a hash of its contents
 * changes.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/visual/render_settings.h"
#include "render/gl_util.h"

namespace render {

using namespace engine;

namespace {

// Lighting is worked out per vertex (every shape is lit by one sun and a sky, and flat faces light
// evenly); a pixel only adds its shadow and fog. On a software rasteriser that halves the cost of
// a pixel. Compiled once per shadow mode (SHADOW_MODE 0 none, 1 hard, 2 soft), since a software
// rasteriser runs both sides of a branch: shadow code that is off must not be in the shader at all.
const char* kShapeVS = R"(
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 iM0;
layout(location=3) in vec4 iM1;
layout(location=4) in vec4 iM2;
layout(location=5) in vec4 iM3;
layout(location=6) in vec4 iColor;
layout(location=7) in float iUnlit;
layout(location=8) in float iSoot;
layout(location=9) in float iSurface;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uSunDir; uniform vec3 uSunColor; uniform vec3 uAmbient; uniform vec3 uGround;
out vec3 vWorld; out vec3 vLit; out vec3 vSun; out float vAlpha;
out vec3 vLocal; flat out float vSoot;
flat out int vSurface; flat out vec3 vFace; flat out vec3 vHalf;
#if SHADOW_MODE != 0
out vec4 vLight; out float vBias;
#endif
#if FRINGE
layout(location=10) in vec4 aOther;
layout(location=11) in vec4 aOut;
uniform vec3 uEye; uniform vec2 uHalfViewport;
noperspective out float vCover;
#endif
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Rotation times scale has the inverse transpose m * S^-2: divide by each axis's squared scale.
  mat3 r = mat3(m);
  vec3 n = normalize(r * (aNormal / vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]))));
  float diffuse = max(dot(n, -uSunDir), 0.0);
  vec3 hemi = mix(uGround, uAmbient, n.y * 0.5 + 0.5);
  vLit = iUnlit > 0.5 ? iColor.rgb : iColor.rgb * hemi;
  vSun = iUnlit > 0.5 ? vec3(0.0) : iColor.rgb * uSunColor * diffuse;
  vAlpha = iColor.a;
  // The soot pattern lives in the shape's own metres, so it rides along with a moving wreck.
  vLocal = aPos * vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz));
  vSoot = iSoot;
  vSurface = int(iSurface + 0.5);
  vFace = aNormal;
  vHalf = vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz)) * 0.5;
#if SHADOW_MODE != 0
  vLight = uLightViewProj * w;
  vBias = max(0.0025 * (1.0 - diffuse), 0.0006);
#endif
  gl_Position = uViewProj * w;
#if FRINGE
  // An edge fringe: the strip from the face's edge (aOther.w 0) to FRINGE_WIDTH pixels out of the
  // face (1), shaded as the face is at the edge and fading out, so the staircase the rasteriser
  // cut along an outline is blended into what lies behind. The depth stays the edge's own. Only
  // outlines get one: a face turned away, or one whose neighbour across the edge is turned to the
  // eye too (a crease, where the fringe would paint over a thin face such as a roof rim seen
  // edge-on), and an edge behind the eye or seen end-on collapse out of the view. A face seen
  // from both sides (aOut.w 1) has no neighbour: its every edge is an outline.
  vec4 a = gl_Position, b = uViewProj * (m * vec4(aOther.xyz, 1.0));
  vCover = 1.0 - aOther.w;
  const float kNear = 0.01;
  vec3 toEye = uEye - w.xyz;
  vec3 next = r * (aOut.xyz / vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2])));
  bool hidden = aOut.w < 0.5 && (dot(n, toEye) <= 0.0 || dot(next, toEye) > 0.0);
  if (hidden || max(a.w, b.w) < kNear) { gl_Position = vec4(0.0, 0.0, 2.0, 1.0); return; }
  if (a.w < kNear) a = mix(a, b, (kNear - a.w) / (b.w - a.w));
  if (b.w < kNear) b = mix(b, a, (kNear - b.w) / (a.w - b.w));
  vec2 along = (b.xy / b.w - a.xy / a.w) * uHalfViewport;
  if (dot(along, along) < 1e-4) { gl_Position = vec4(0.0, 0.0, 2.0, 1.0); return; }
  vec2 across = normalize(vec2(-along.y, along.x));
  // Which way the face's plane runs on across the edge on screen (the projection's derivative).
  vec4 o = uViewProj * vec4(r * aOut.xyz, 0.0);
  if (dot(across, (o.xy * a.w - a.xy * o.w) * uHalfViewport) < 0.0) across = -across;
  gl_Position = a + vec4(across * (aOther.w * FRINGE_WIDTH * a.w) / uHalfViewport, 0.0, 0.0);
#endif
})";

// Only the sun's part of the light is multiplied by the shadow, so shade never goes darker than
// the sky light; a point outside the shadow map counts as lit. Pattern, soot and fog follow in
// that order, so fog covers them all. A road's dashes are 3 m long with 3 m gaps, drawn only if it
// is over 1.5 times longer than wide. On a facade 10 m high (vHalf.y 5), windows must lie between
// 1 m and 8.4 m: the first row spans 1.02 to 2.62 m, and the third, starting at 7.42 m, is cut off
// at 8.4.
const char* kShapeFS = R"(
in vec3 vWorld; in vec3 vLit; in vec3 vSun; in float vAlpha;
in vec3 vLocal; flat in float vSoot;
flat in int vSurface; flat in vec3 vFace; flat in vec3 vHalf;
#if FRINGE
noperspective in float vCover;
#endif
#if SHADOW_MODE != 0
in vec4 vLight; in float vBias;
uniform sampler2DShadow uShadowMap; uniform float uShadowStrength; uniform float uTexel;
#endif
uniform vec3 uEye; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd;
out vec4 fragColor;
float Shadow() {
#if SHADOW_MODE == 0
  return 1.0;
#else
  vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  p.z -= vBias;
  float lit;
#if SHADOW_MODE == 1
  // Hard: one filtered tap (the comparison of the four nearest texels, blended).
  lit = texture(uShadowMap, p);
#else
  // Soft: four filtered taps, each already a 2x2 comparison.
  lit = texture(uShadowMap, p + vec3(-0.75, -0.75, 0) * uTexel);
  lit += texture(uShadowMap, p + vec3(0.75, -0.75, 0) * uTexel);
  lit += texture(uShadowMap, p + vec3(-0.75, 0.75, 0) * uTexel);
  lit += texture(uShadowMap, p + vec3(0.75, 0.75, 0) * uTexel);
  lit *= 0.25;
#endif
  return mix(1.0, lit, uShadowStrength);
#endif
}
// Charred paint: dark patches of a few centimetres over larger scorched areas, with rare glowing
// embers of rust. Two cell hashes of the shape's local position; only sooty shapes pay for it.
vec3 Soot(vec3 c) {
  vec3 big = floor(vLocal * 3.0), small = floor(vLocal * 14.0);
  float a = fract(sin(dot(big, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  float b = fract(sin(dot(small, vec3(39.346, 11.135, 83.155))) * 24634.6345);
  vec3 burnt = c * (0.25 + 0.55 * a) * (0.6 + 0.4 * b);
  burnt += vec3(0.16, 0.06, 0.01) * step(0.9, b) * a;
  return mix(c, burnt, vSoot);
}
// Surfaces (engine::Surface): a brightness pattern over the lit colour, from the shape's own
// metres. 1 asphalt, 2 a road (asphalt with a dashed centre line along its longer side), 3 grass,
// 4 paving slabs, 5 a facade with rows of windows on its sides. Only patterned shapes pay for it.
// A few multiplies, no sine: this runs for every pixel of the ground.
float Hash(vec2 p) {
  p = fract(p * vec2(0.1031, 0.1030));
  p += dot(p, p.yx + 33.33);
  return fract((p.x + p.y) * p.x);
}
vec3 Pattern(vec3 c) {
  vec2 flat2 = vLocal.xz;
  if (vSurface <= 2) {
    c *= 0.94 + 0.08 * Hash(floor(flat2 * 0.5));
    if (vSurface == 2) {
      bool alongZ = vHalf.z >= vHalf.x;
      vec2 ac = alongZ ? vec2(vLocal.x, vLocal.z) : vec2(vLocal.z, vLocal.x);
      vec2 lw = alongZ ? vHalf.zx : vHalf.xz;
      if (lw.x > lw.y * 1.5 && abs(ac.x) < 0.12 && fract(ac.y / 6.0) < 0.5) c = c * 3.2 + vec3(0.04);
    }
    return c;
  }
  if (vSurface == 3) {
    float patch = Hash(floor(flat2 * 0.4));
    return c * vec3(0.9 + 0.18 * patch, 0.92 + 0.16 * patch, 0.9);
  }
  if (vSurface == 4) {
    vec2 slab = fract(flat2 / 1.2);
    return c * (min(slab.x, slab.y) < 0.06 ? 0.8 : 1.0);
  }
  // Facade: windows on the side faces, in storeys of 3.2 m, 3 m apart, none on the lowest metre or
  // in the top half storey; some lit.
  if (abs(vFace.y) > 0.5) return c;
  vec2 uv = vec2((abs(vFace.x) > 0.5 ? vLocal.z : vLocal.x) / 3.0 + 0.5, (vLocal.y + vHalf.y) / 3.2);
  vec2 cell = fract(uv);
  float v = uv.y * 3.2;
  if (cell.x < 0.28 || cell.x > 0.72 || cell.y < 0.32 || cell.y > 0.82 || v < 1.0 || v > vHalf.y * 2.0 - 1.6) return c;
  float lit = Hash(floor(uv) + vFace.xz * 7.0);
  return mix(vec3(0.10, 0.13, 0.18), vec3(0.55, 0.62, 0.70), 0.25 + 0.5 * lit) * (0.5 + 0.5 * (c.r + c.g + c.b));
}
void main() {
  vec3 c = vLit + vSun * Shadow();
  if (vSurface > 0) c = Pattern(c);
  if (vSoot > 0.0) c = Soot(c);
  float d = distance(vWorld, uEye);
  c = mix(c, uFogColor, clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0));
#if FRINGE
  fragColor = vec4(c, vCover * FRINGE_PEAK);
#else
  fragColor = vec4(c, vAlpha);
#endif
})";

// The shadow pass draws with the same vertex arrays as the shapes, so these attribute locations
// must match those of kShapeVS. It reads nothing of an instance but its matrix, which is why the
// shadow hash can leave out colour and soot.
const char* kDepthVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=2) in vec4 iM0;
layout(location=3) in vec4 iM1;
layout(location=4) in vec4 iM2;
layout(location=5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); })";

// Nothing to output: the rasteriser writes the depth by itself and the shadow framebuffer has no
// colour attachment.
const char* kDepthFS = R"(#version 330 core
void main() {})";

// Needs no vertex buffer: gl_VertexID 0, 1, 2 gives the corners (-1,-1), (3,-1), (-1,3), one
// triangle that covers the whole screen without a diagonal seam. Each corner is unprojected at the
// near and the far plane, and the difference is the view direction there.
const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  // The view ray through this corner; rays interpolate linearly across the one big triangle.
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 0.99999, 1.0);  // at the far plane: drawn only where nothing else is
})";

// Above the horizon the square root makes the colour climb quickly: at d.y 0.25 it is already
// halfway to uTop. Below it, uGround is reached in full at d.y -0.25. The sun is a tight disc (the
// cosine to the 256th power, times 2) over a wide glow (12th power, times 0.15). At 5 degrees from
// its centre the disc still adds about 0.75 of the sun colour and the glow about 0.14.
const char* kSkyFS = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop; uniform vec3 uHorizon; uniform vec3 uGround;
uniform vec3 uSunDir; uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uGround, min(1.0, -d.y * 4.0));
  float s = max(dot(d, -uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float s256 = s16 * s16; s256 *= s256; s256 *= s256;
  c += uSunColor * (s256 * s256 * 2.0 + s8 * s4 * 0.15);
  fragColor = vec4(c, 1.0);
})";

// Effect vertices are already in world space, so there is no model matrix, and the position
// doubles as the point from which the fog distance is measured.
const char* kEffectVS = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor; out vec3 vWorld;
void main() { vColor = aColor; vWorld = aPos; gl_Position = uViewProj * vec4(aPos, 1.0); })";

// The fog formula is the same as for the shapes, so smoke or a skid mark fades at the same rate as
// the ground beside it. Here fog is switched by uFog instead of by moving its range away.
const char* kEffectFS = R"(#version 330 core
in vec4 vColor; in vec3 vWorld;
uniform vec3 uEye; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd; uniform int uFog;
out vec4 fragColor;
void main() {
  vec3 c = vColor.rgb;
  if (uFog != 0) c = mix(c, uFogColor, clamp((distance(vWorld, uEye) - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0));
  fragColor = vec4(c, vColor.a);
})";

// Edge fringes: how far out of a face they reach, in pixels, and how much of the face's colour
// they lay over what is behind at the edge itself (fading to none at the outer side).
constexpr float kFringeWidth = 1.0f;
constexpr float kFringePeak = 0.6f;

// The shadow map's side by quality level: 512 at 0-1, 1024 at 2-3, 2048 at 4-5 (a software
// renderer pays for every texel of it each frame).
int ShadowSizeFor(int quality) { return quality >= 4 ? 2048 : quality >= 2 ? 1024 : 512; }

// These setters write to the program in use, whatever p is, so glUseProgram(p) must come first. A
// name the program lacks yields location -1, which GL ignores; that lets one routine fill every
// shadow variant, even the one without uShadowMap. The matrices are stored by columns, as GL
// expects, hence no transpose.
void SetMat(GLuint p, const char* n, const Mat4& m) { glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, &m[0][0]); }
void SetVec(GLuint p, const char* n, const Vec3& v) { glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z); }
void SetF(GLuint p, const char* n, float v) { glUniform1f(glGetUniformLocation(p, n), v); }
void SetI(GLuint p, const char* n, int v) { glUniform1i(glGetUniformLocation(p, n), v); }

}  // namespace

// Owns the GL objects of the renderer. Creating, using and destroying it all need the GL context
// to be current.
struct SceneRenderer::Impl {
  // Indexed by shadow mode, the same number that SHADOW_MODE was compiled with.
  GLuint shapeProgs[3] = {0, 0, 0};
  GLuint fringeProgs[3] = {0, 0, 0};  // the edge fringes, per shadow mode
  MeshBuffers fringes[2];             // a box's and a quad's
  bool edgeFringes = false;
  // shapeProg only marks success: it is nonzero when all three shape variants were built. Draw
  // takes its program from shapeProgs.
  GLuint shapeProg = 0, depthProg = 0, skyProg = 0, effectProg = 0;
  // emptyVao has no attributes; a core profile context still wants some vertex array bound when
  // the sky triangle is drawn.
  GLuint instanceBuffer = 0, effectVao = 0, effectVbo = 0, emptyVao = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  // The size last asked for, 0 before the first. It is kept even when the framebuffer turned out
  // incomplete, so that failure is not tried and logged again each frame.
  int shadowSize = 0;
  uint64_t shadowHash = 0;  // what the shadow map holds now; 0 = nothing
  MeshBuffers meshes[kMeshCount];
  bool ok = false;

  // The instance buffer has to exist before the meshes, since their vertex arrays are tied to it
  // when they are built.
  Impl() {
    for (int m = 0; m < 3; ++m) {
      // GLSL wants #version ahead of everything else, so the shape sources carry none of their own
      // and get it here together with the defines.
      std::string head = "#version 330 core\n#define SHADOW_MODE " + std::to_string(m) + "\n";
      shapeProgs[m] = BuildProgram("shape", (head + kShapeVS).c_str(), (head + kShapeFS).c_str());
      // std::to_string writes 1.0f as "1.000000"; the decimal point keeps the define a float in
      // the shader's arithmetic.
      std::string fringe = head + "#define FRINGE 1\n#define FRINGE_WIDTH " + std::to_string(kFringeWidth) +
                           "\n#define FRINGE_PEAK " + std::to_string(kFringePeak) + "\n";
      fringeProgs[m] = BuildProgram("edge fringe", (fringe + kShapeVS).c_str(), (fringe + kShapeFS).c_str());
    }
    shapeProg = shapeProgs[0] && shapeProgs[1] && shapeProgs[2] ? shapeProgs[0] : 0;
    depthProg = BuildProgram("depth", kDepthVS, kDepthFS);
    skyProg = BuildProgram("sky", kSkyVS, kSkyFS);
    effectProg = BuildProgram("effect", kEffectVS, kEffectFS);
    // The fringe programs are left out on purpose: without them the scene still draws, and Draw
    // checks for the one it needs.
    ok = shapeProg && depthProg && skyProg && effectProg;
    glGenBuffers(1, &instanceBuffer);
    for (int i = 0; i < kMeshCount; ++i) meshes[i] = BuildMesh(Mesh(i), instanceBuffer);
    fringes[0] = BuildFringeMesh(Mesh::Cube, instanceBuffer);
    fringes[1] = BuildFringeMesh(Mesh::Quad, instanceBuffer);

    glGenVertexArrays(1, &effectVao);
    glGenBuffers(1, &effectVbo);
    glBindVertexArray(effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, effectVbo);
    glEnableVertexAttribArray(0);
    // The null offset means that the position must stay the first member of EffectVertex, as three
    // floats; the colour is found by its own offset as four.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), (void*)offsetof(EffectVertex, color));
    glGenVertexArrays(1, &emptyVao);
    glBindVertexArray(0);

  }

  // Makes the shadow map of the given size, or does nothing when it already has that size. A
  // change throws away the old texture and framebuffer. It leaves framebuffer 0 bound, so a caller
  // that draws elsewhere has to note its target before the call.
  void EnsureShadowMap(int size) {
    if (size == shadowSize) return;
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    shadowTex = shadowFbo = 0;
    shadowSize = size;
    // The new texture holds no depths yet. Draw never computes a hash of 0, so this forces a
    // shadow pass before the map is sampled.
    shadowHash = 0;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // With the comparison mode below, linear filtering blends four lit-or-not results, not four
    // depths. That is the filtered tap the shape shader counts on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs this mode. With GL_LEQUAL a tap gives 1 where the point is no farther
    // from the light than the stored depth, so 1 means lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment; without these two calls the framebuffer would count as
    // incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::Error("render: the shadow map framebuffer is incomplete; shadows are off");
      glDeleteFramebuffers(1, &shadowFbo);
      // A zero framebuffer is how Draw learns that there are no shadows, and it then uses shadow
      // mode 0.
      shadowFbo = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  ~Impl() {
    for (auto& m : meshes) DestroyMesh(m);
    for (auto& m : fringes) DestroyMesh(m);
    for (GLuint p : {shapeProgs[0], shapeProgs[1], shapeProgs[2], fringeProgs[0], fringeProgs[1], fringeProgs[2],
                     depthProg, skyProg, effectProg}) {
      if (p) glDeleteProgram(p);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &effectVbo);
    glDeleteVertexArrays(1, &effectVao);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  }

  // Uploads the instances and draws them in one call. Returns the number of draw calls made, 0 for
  // an empty list, so callers can add it to their statistics. The upload replaces what the shared
  // buffer held, so nothing may rely on an earlier one. The program must be bound already.
  size_t DrawInstances(Mesh mesh, const Instance* data, size_t count) {
    if (count == 0) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Instance)), data, GL_STREAM_DRAW);
    const MeshBuffers& m = meshes[int(mesh)];
    glBindVertexArray(m.vao);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    return 1;
  }

  // An orthographic box along the sun that covers the shadow distance in front of the eye. Its
  // centre snaps to whole shadow-map texels so shadows do not shimmer as the camera moves.
  Mat4 LightViewProj(const DrawList& list, float shadowDistance) const {
    Vec3 dir = SafeNormalize(list.sun.direction);
    // Anything this short is no unit direction, so the light falls back to shining straight down;
    // lookAt needs a real direction.
    if (Magnitude(dir) < 0.5f) dir = Vec3(0, -1, 0);
    // With a shadow distance of 100 the box is centred 50 ahead of the eye and reaches 75 to each
    // side of that point, so it also covers a strip behind the eye.
    float radius = shadowDistance * 0.75f;
    Vec3 center = list.view.eye + list.view.forward * (shadowDistance * 0.5f);
    // An up vector parallel to the light would give lookAt no sideways axis, so a nearly vertical
    // sun takes Z as up.
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Looking from the origin and not from the camera keeps the light's axes fixed while the
    // camera moves, which is what makes snapping to a grid possible.
    Mat4 view = glm::lookAt(Vec3(0), dir, up);
    Vec4 c = view * Vec4(center, 1);
    float texel = 2 * radius / float(std::max(1, shadowSize));
    // For example, radius 75 and a 1024 map give a texel of about 0.1465; c.x 10.0 is 68.27
    // texels, so it becomes 68 texels, about 9.96. It stays there until the centre crosses into
    // the next texel.
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The depth range reaches 300 to either side of the centre along the light, so tall casters
    // outside the view can still throw shadows into it.
    Mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - 300, -c.z + 300);
    return proj * view;
  }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs it to be for deletion.
SceneRenderer::~SceneRenderer() = default;
bool SceneRenderer::ok() const { return impl_->ok; }
void SceneRenderer::SetEdgeFringes(bool on) { impl_->edgeFringes = on; }
bool SceneRenderer::edgeFringes() const { return impl_->edgeFringes; }

// Draws in the order the lists come in, so the caller must have sorted them: opaque near to far,
// see-through far to near. Returns empty statistics and touches no GL state if the programs failed
// to build. Afterwards blending and culling are off, depth writing is on, and no program or vertex
// array is bound; the depth test stays on.
FrameStats SceneRenderer::Draw(const DrawList& list, const RenderSettings& rs, int width, int height) {
  Impl& d = *impl_;
  FrameStats st;
  if (!d.ok) return st;
  GLint target = 0;
  // Read before anything binds the shadow framebuffer, so that the frame can go back to the
  // caller's target, be it the window or a texture.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);

  const Mat4 viewProj = list.view.projection * list.view.view;
  const float farClip = list.view.farClip;
  const float shadowDistance = std::min(rs.shadowDistance, farClip);
  // Comes before LightViewProj, which takes the size of a texel from shadowSize.
  if (list.sun.present && list.sun.shadowMode > 0) d.EnsureShadowMap(ShadowSizeFor(rs.qualityLevel));
  const bool shadows = list.sun.present && list.sun.shadowMode > 0 && d.shadowFbo;
  const Mat4 lightViewProj = d.LightViewProj(list, shadowDistance);
  // Without a sun the direction is just a valid stand-by and the colour is black, so lit shapes
  // get the ambient light alone and the sky shows no disc.
  const Vec3 sunDir = list.sun.present ? SafeNormalize(list.sun.direction) : SafeNormalize(Vec3(0.3f, -1, 0.4f));
  const Vec3 sunColor = list.sun.present ? list.sun.color * list.sun.intensity : Vec3(0.0f);

  // 1. Shadow map, unless it already holds exactly these casters seen from this light (a still
  // scene, or a camera that moved less than a texel, costs no shadow pass).
  uint64_t hash = 1469598103934665603ull;
  // An FNV-1a hash over raw bytes: a matrix that differs in one bit gives a different stream, and
  // the order of the casters counts too.
  auto mix = [&hash](const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  };
  if (shadows) {
    mix(&lightViewProj, sizeof lightViewProj);
    for (int m = 0; m < kMeshCount; ++m) {
      // The mesh number separates the lists. Otherwise an instance moving from the end of one
      // mesh's list to the start of the next would leave the bytes unchanged.
      mix(&m, sizeof m);
      for (const Instance& in : list.casters[size_t(m)]) mix(&in.model, sizeof in.model);
    }
    // 0 is reserved for an empty map.
    if (hash == 0) hash = 1;
  }
  // The casters are still counted when the map is reused, but no draw calls are.
  if (shadows && hash == d.shadowHash) {
    for (int m = 0; m < kMeshCount; ++m) st.shadowCasters += list.casters[size_t(m)].size();
  } else if (shadows) {
    d.shadowHash = hash;
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, d.shadowSize, d.shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a caster write depth, so a flat quad throws a shadow whichever way it faces
    // the sun.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes. Together with vBias in
    // the shape shader it keeps surfaces from shadowing themselves.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(d.depthProg);
    SetMat(d.depthProg, "uLightViewProj", lightViewProj);
    for (int m = 0; m < kMeshCount; ++m) {
      st.drawCalls += d.DrawInstances(Mesh(m), list.casters[size_t(m)].data(), list.casters[size_t(m)].size());
      st.shadowCasters += list.casters[size_t(m)].size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  }

  // The shadow pass may have left the viewport at the map's size.
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  // glClear obeys the depth mask and the scissor box, so both must be out of the way before it.
  glDepthMask(GL_TRUE);
  glClearColor(list.sky.horizon.x, list.sky.horizon.y, list.sky.horizon.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // 2. Opaque shapes (near to far within each mesh, so hidden pixels are rejected early).
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The meshes wind counter-clockwise seen from outside; the left-handed view mirrors that.
  glFrontFace(GL_CW);
  // Below quality 4 soft shadows take the one-tap filter too (already a blend of four texels): a
  // software rasteriser pays for every tap on every pixel.
  int mode = shadows ? std::clamp(list.sun.shadowMode, 1, 2) : 0;
  // For example, soft shadows at quality 3 become mode 1, and at 4 they stay mode 2.
  if (mode == 2 && rs.qualityLevel < 4) mode = 1;
  // Binds a shape or fringe program and fills its uniforms. Uniform values belong to one program,
  // so each variant needs the full set.
  auto useShapeProgram = [&](GLuint shapeProg) {
    glUseProgram(shapeProg);
    SetMat(shapeProg, "uViewProj", viewProj);
    SetMat(shapeProg, "uLightViewProj", lightViewProj);
    SetVec(shapeProg, "uSunDir", sunDir);
    SetVec(shapeProg, "uSunColor", sunColor);
    SetVec(shapeProg, "uAmbient", rs.ambientColor);
    SetVec(shapeProg, "uGround", rs.ambientColor * 0.55f);
    SetF(shapeProg, "uShadowStrength", list.sun.shadowStrength);
    SetF(shapeProg, "uTexel", 1.0f / float(std::max(1, d.shadowSize)));
    SetVec(shapeProg, "uEye", list.view.eye);
    SetVec(shapeProg, "uFogColor", rs.fogColor);
    // Fog off: it starts past the far plane, so it never shows.
    SetF(shapeProg, "uFogStart", rs.fog ? farClip * rs.fogStartFraction : farClip * 4);
    // With a far clip of 500 and a start fraction of 0.6, fog runs from 300 to 500. Switched off,
    // it runs from 2000 to 2500, and a point 500 away gets a factor of 0.
    SetF(shapeProg, "uFogEnd", rs.fog ? farClip : farClip * 5);
    SetI(shapeProg, "uShadowMap", 0);
  };
  useShapeProgram(d.shapeProgs[mode]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.shadowTex);
  for (int m = 0; m < kMeshCount; ++m) {
    // Quads are seen from below too (a road seen from under a bridge is rare; a flat sign is not).
    if (Mesh(m) == Mesh::Quad) glDisable(GL_CULL_FACE);
    st.drawCalls += d.DrawInstances(Mesh(m), list.opaque[size_t(m)].data(), list.opaque[size_t(m)].size());
    st.instances += list.opaque[size_t(m)].size();
    glEnable(GL_CULL_FACE);
  }

  // 3. Sky, after the opaque shapes so only the pixels they left free are shaded.
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LEQUAL);
  // Stays off until the end of the frame: the sky, fringes, see-through shapes and effects are
  // tested against the opaque depths but do not hide one another.
  glDepthMask(GL_FALSE);
  glUseProgram(d.skyProg);
  SetMat(d.skyProg, "uInvViewProj", glm::inverse(viewProj));
  SetVec(d.skyProg, "uTop", list.sky.top);
  SetVec(d.skyProg, "uHorizon", list.sky.horizon);
  SetVec(d.skyProg, "uGround", list.sky.ground);
  SetVec(d.skyProg, "uSunDir", sunDir);
  SetVec(d.skyProg, "uSunColor", sunColor);
  glBindVertexArray(d.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++st.drawCalls;
  glDepthFunc(GL_LESS);

  // 3b. Edge fringes along the boxes' and quads' outlines, blended over the sky and the shapes
  // behind (so after the sky), depth-tested but not written.
  glEnable(GL_BLEND);
  // Blending stays on for the passes that follow.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (d.edgeFringes && d.fringeProgs[mode]) {
    useShapeProgram(d.fringeProgs[mode]);
    // Clip space is 2 wide, so half the viewport turns it into pixels: at a width of 1280, one
    // pixel is 1/640.
    glUniform2f(glGetUniformLocation(d.fringeProgs[mode], "uHalfViewport"), 0.5f * float(width), 0.5f * float(height));
    // A strip starts at the depth of the edge itself, so equal depths have to pass.
    glDepthFunc(GL_LEQUAL);
    const Mesh fringed[2] = {Mesh::Cube, Mesh::Quad};
    for (int i = 0; i < 2; ++i) {
      const std::vector<Instance>& shapes = list.opaque[size_t(fringed[i])];
      if (shapes.empty()) continue;
      glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
      // The instances go up again because later meshes have overwritten the shared buffer. They
      // are not added to st.instances, as the opaque pass counted them. Culling is off since the
      // sky, so a strip shows whichever way it winds.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(shapes.size() * sizeof(Instance)), shapes.data(), GL_STREAM_DRAW);
      glBindVertexArray(d.fringes[i].vao);
      glDrawElementsInstanced(GL_TRIANGLES, d.fringes[i].indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(shapes.size()));
      ++st.drawCalls;
    }
    glDepthFunc(GL_LESS);
  }

  // 4. See-through shapes, far to near, one by one (the order matters more than the calls), in
  // the shapes' program again (the sky's, or the fringes', is bound now).
  useShapeProgram(d.shapeProgs[mode]);
  // One instance per call keeps the order even between different meshes. With culling off, the
  // inner back faces show through as well.
  for (const SeeThrough& s : list.seeThrough) {
    st.drawCalls += d.DrawInstances(s.mesh, &s.instance, 1);
    ++st.instances;
  }

  // 5. Effects: trails, particles, skid marks.
  if (!list.effects.empty()) {
    glDisable(GL_CULL_FACE);
    glUseProgram(d.effectProg);
    SetMat(d.effectProg, "uViewProj", viewProj);
    SetVec(d.effectProg, "uEye", list.view.eye);
    SetVec(d.effectProg, "uFogColor", rs.fogColor);
    SetF(d.effectProg, "uFogStart", farClip * rs.fogStartFraction);
    SetF(d.effectProg, "uFogEnd", farClip);
    SetI(d.effectProg, "uFog", rs.fog ? 1 : 0);
    glBindVertexArray(d.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.effectVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.effects.size() * sizeof(EffectVertex)), list.effects.data(), GL_STREAM_DRAW);
    // A plain triangle list, three vertices each, blended in the order given.
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(list.effects.size()));
    ++st.drawCalls;
  }
  // Left off, it would keep a later glClear from clearing the depth buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glUseProgram(0);
  return st;
}

}  // namespace render
