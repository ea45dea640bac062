// What a frame would draw, without a GPU: the camera rules, culling by the far clipping distance,
// capsules, see-through order, effects and plates.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "engine/visual/line_renderer.h"
#include "engine/visual/material.h"
#include "engine/visual/name_plate.h"
#include "engine/visual/particle_effect.h"
#include "engine/visual/render_settings.h"
#include "engine/visual/shape_visual.h"
#include "engine/visual/sky.h"
#include "render/demo/demo_scene.h"
#include "render/draw_list.h"

namespace {

using namespace engine;

// Builds small worlds and checks the draw list gathered from them, which holds everything a frame
// would draw, so no GPU is needed. Each test places objects in front of the scene's fixed camera,
// calls Gather and counts or inspects the entries. Gather starts from a fresh list each time, so a
// test can change a setting and gather again to compare. Since the camera sits at the origin
// looking along +z, an object's z is its distance ahead, and a negative z lies behind.
struct Scene {
  World world;
  Camera* cam;
  Scene() {
    GameObject* c = world.CreateObject("Main Camera");
    c->SetTag("MainCamera");
    cam = c->AddComponent<Camera>();  // at the origin, looking along +z
  }
  ShapeVisual* Shape_(engine::Shape s, Vec3 pos, Vec4 color = Vec4(1)) {
    GameObject* o = world.CreateObject("Shape");
    o->transform().SetPosition(pos);
    return o->AddComponent<ShapeVisual>(s, Vec3(1), color);
  }
  render::DrawList Gather() {
    render::DrawList l;
    render::Gather(world, 16.0f / 9, l);
    return l;
  }
};

TEST(DrawList, ShapesBeyondTheFarClipOrBehindAreLeftOut) {
  Scene s;
  s.cam->farClipPlane = 100;
  s.Shape_(Shape::Box, {0, 0, 10});
  s.Shape_(Shape::Box, {0, 0, 150});  // too far
  s.Shape_(Shape::Box, {0, 0, -10});  // behind
  render::DrawList l = s.Gather();
  EXPECT_EQ(l.opaque[size_t(render::Mesh::Cube)].size(), 1u);
  EXPECT_EQ(l.culled, 2u);
  // With the limit raised from 100 to 500 the box at 150 joins the one at 10, while the one behind
  // stays out.
  s.cam->farClipPlane = 500;
  EXPECT_EQ(s.Gather().opaque[size_t(render::Mesh::Cube)].size(), 2u);
}

TEST(DrawList, ACapsuleIsACylinderAndTwoCaps) {
  Scene s;
  ShapeVisual* v = s.Shape_(Shape::Capsule, {0, 0, 3});  // near: the fine meshes
  // Half a unit wide and 2 high: the two round ends take 0.25 each, leaving a straight part of 1.5
  // with its ends at -0.75 and 0.75.
  v->size = Vec3(0.5f, 2, 0.5f);
  render::DrawList l = s.Gather();
  ASSERT_EQ(l.opaque[size_t(render::Mesh::Cylinder)].size(), 1u);
  const auto& caps = l.opaque[size_t(render::Mesh::Hemisphere)];
  ASSERT_EQ(caps.size(), 2u);
  // The straight part is the height less both caps; the caps sit at its ends, facing out.
  EXPECT_NEAR(glm::length(Vec3(l.opaque[size_t(render::Mesh::Cylinder)][0].model[1])), 1.5f, 1e-4f);
  // Column 3 of a model matrix holds the position and column 1 the upward axis.
  float y0 = caps[0].model[3].y, y1 = caps[1].model[3].y;
  EXPECT_NEAR(std::min(y0, y1), -0.75f, 1e-4f);
  EXPECT_NEAR(std::max(y0, y1), 0.75f, 1e-4f);
  // The product is positive only if the axis points to the side the cap sits on: up at 0.75, down
  // at -0.75.
  for (const auto& cap : caps) EXPECT_GT(cap.model[1].y * cap.model[3].y, 0) << "the dome points away from the middle";
  // The lower cap has to be turned over, not mirrored. A mirror makes the determinant negative and
  // reverses the winding of the triangles.
  EXPECT_GT(glm::determinant(Mat4(caps[0].model)), 0) << "no mirror";
}

TEST(DrawList, AMaterialInTheSlotIsDrawnInsteadOfTheShapesColour) {
  Scene s;
  ShapeVisual* plain = s.Shape_(Shape::Box, {-1, 0, 10}, Vec4(0.9f, 0.1f, 0.1f, 1));
  ShapeVisual* burnt = s.Shape_(Shape::Box, {1, 0, 10}, Vec4(0.9f, 0.1f, 0.1f, 1));
  Material m;
  m.color = Vec4(0.15f, 0.14f, 0.12f, 1);
  m.soot = 1;
  burnt->material = RegisterMaterial(s.world.resources(), m, "Materials/CrashMetal");
  EXPECT_EQ(LoadMaterial(s.world.resources(), "Materials/CrashMetal"), burnt->material);
  EXPECT_EQ(burnt->material->name, "Materials/CrashMetal");
  render::DrawList l = s.Gather();
  const auto& cubes = l.opaque[size_t(render::Mesh::Cube)];
  ASSERT_EQ(cubes.size(), 2u);
  for (const render::Instance& in : cubes) {
    // The boxes stand at x = -1 and x = 1, so the sign tells them apart whatever their order in
    // the list.
    const bool isBurnt = in.model[3].x > 0;
    EXPECT_EQ(in.color, isBurnt ? m.color : plain->color);
    EXPECT_EQ(in.soot, isBurnt ? 1.0f : 0.0f);
  }
}

TEST(DrawList, HiddenShapesAndInactiveObjectsAreNotDrawn) {
  Scene s;
  // Two separate ways to hide a shape: switching off the component, and switching off the object
  // that carries it.
  s.Shape_(Shape::Box, {0, 0, 5})->SetEnabled(false);
  s.Shape_(Shape::Box, {1, 0, 5})->gameObject()->SetActive(false);
  EXPECT_EQ(s.Gather().OpaqueCount(), 0u);
}

TEST(DrawList, SeeThroughShapesComeFarToNear) {
  Scene s;
  // An alpha of 0.5 sends a shape to the see-through list. The spheres are made at 5, 20 and 10,
  // so creation order cannot pass for the expected 20, 10, 5. Blending needs the farthest drawn
  // first.
  s.Shape_(Shape::Sphere, {0, 0, 5}, Vec4(1, 0, 0, 0.5f));
  s.Shape_(Shape::Sphere, {0, 0, 20}, Vec4(0, 1, 0, 0.5f));
  s.Shape_(Shape::Sphere, {0, 0, 10}, Vec4(0, 0, 1, 0.5f));
  render::DrawList l = s.Gather();
  ASSERT_EQ(l.seeThrough.size(), 3u);
  EXPECT_FLOAT_EQ(l.seeThrough[0].distance, 20);
  EXPECT_FLOAT_EQ(l.seeThrough[2].distance, 5);
  EXPECT_EQ(l.OpaqueCount(), 0u);
}

TEST(DrawList, CasterListFollowsTheShadowSetting) {
  Scene s;
  GameObject* sun = s.world.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, 0, 0});
  auto* light = sun->AddComponent<Light>();
  s.Shape_(Shape::Box, {0, 0, 10});
  struct Case {
    LightShadows mode;
    bool master;
    int expectMode;
  } cases[] = {{LightShadows::Soft, true, 2}, {LightShadows::Hard, true, 1}, {LightShadows::None, true, 0},
               {LightShadows::Soft, false, 0}};
  // The world's setting overrules the light: soft shadows with it off give mode 0 and no casters,
  // just like a light without shadows.
  for (const Case& c : cases) {
    light->shadows = c.mode;
    RenderSettings::Of(s.world).shadows = c.master;
    render::DrawList l = s.Gather();
    EXPECT_TRUE(l.sun.present);
    EXPECT_EQ(l.sun.shadowMode, c.expectMode);
    EXPECT_EQ(l.casters[size_t(render::Mesh::Cube)].size(), c.expectMode ? 1u : 0u);
  }
}

TEST(DrawList, TrailsAndParticlesBecomeFacingQuads) {
  Scene s;
  auto* line = s.world.CreateObject("Trail")->AddComponent<LineRenderer>();
  line->SetPositions({{2, 0, 5}, {2, 0, 10}, {2, 1, 20}});  // beside the view axis
  GameObject* fx = s.world.CreateObject("Sparks");
  fx->transform().SetPosition({0, 0, 8});
  auto* sparks = fx->AddComponent<ParticleEffect>();
  sparks->burst = 10;
  sparks->spread = 10;
  sparks->Play();
  render::DrawList l = s.Gather();
  // Each quad is two triangles, so 6 vertices. Three trail points make 2 segments and the burst
  // makes 10 particles: 12 + 60 = 72.
  EXPECT_EQ(l.effects.size(), 2u * 6 + 10u * 6);
}

TEST(DrawList, PlatesBehindTheCameraOrTooFarAreSkipped) {
  Scene s;
  auto plate = [&](Vec3 p, float alpha) {
    GameObject* o = s.world.CreateObject("Player");
    o->transform().SetPosition(p);
    auto* np = o->AddComponent<NamePlate>();
    np->text = "Player";
    np->alpha = alpha;
    // Without an offset the plate sits exactly at the object, so the distances below hold as
    // written.
    np->heightOffset = 0;
  };
  plate({0, 0, 10}, 1);
  plate({0, 0, -10}, 1);  // behind
  plate({0, 0, 60}, 1);   // beyond 40 m
  plate({1, 0, 10}, 0);   // faded out
  EXPECT_EQ(s.Gather().plates.size(), 1u);
}

TEST(DrawList, ASkyComponentSetsTheSkyColours) {
  Scene s;
  EXPECT_EQ(s.Gather().sky.top, RenderSettings::Get(s.world).skyTopColor);
  auto* sky = s.world.CreateObject("Skybox")->AddComponent<Sky>();
  sky->topColor = Vec3(0.1f, 0.05f, 0.2f);  // dusk
  EXPECT_EQ(s.Gather().sky.top, Vec3(0.1f, 0.05f, 0.2f));
  // An inactive sky no longer counts, and the colour falls back to the world's settings.
  sky->gameObject()->SetActive(false);
  EXPECT_EQ(s.Gather().sky.top, RenderSettings::Get(s.world).skyTopColor);
}

TEST(DrawList, TheDemoCityIsMostlyCulledFromTheStreet) {
  World world;
  render::demo::BuildCity(world);
  world.Frame(1.0f / 30);
  render::DrawList l;
  render::Gather(world, 16.0f / 9, l);
  // Only lower bounds, so the demo city can change without breaking the test.
  EXPECT_GT(l.OpaqueCount(), 100u);
  EXPECT_GT(l.culled, 100u);
  EXPECT_FALSE(l.plates.empty());
}

}  // namespace
