// Renders the demo scenes in a hidden window and checks the screenshots: a picture is there, the
// menu and the city look different, shadows change the city, and switching cameras changes the
// view. Skips when no OpenGL 3.3 context can be made (no display).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/visual/camera.h"
#include "engine/core/game_object.h"
#include "engine/visual/light.h"
#include "engine/visual/material.h"
#include "engine/visual/render_settings.h"
#include "engine/visual/shape_visual.h"
#include "render/demo/demo_scene.h"
#include "render/window_frontend.h"

namespace {

using namespace engine;

// A decoded screenshot as tightly packed 8-bit RGB, top row first. The measurements below turn it
// into a few numbers, so tests compare brightness, colour count and changed area instead of exact
// bytes, which may vary between drivers.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  double Luma(int x, int y) const {
    // Three bytes per pixel with no row padding: in a 640-wide picture, (480, 180) starts at byte
    // (180 * 640 + 480) * 3 = 347040. There is no range check, so x and y must lie inside the
    // picture.
    const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
  double MeanLuma() const {
    double s = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s += Luma(x, y);
    // An empty picture gives 0 / 0, which is NaN. Comparisons with NaN are false, so an EXPECT_LT
    // on it fails.
    return s / (double(w) * h);
  }
  size_t DistinctColors() const {
    std::set<unsigned> seen;
    // Packs each pixel into one 24-bit key, so (255, 128, 0) becomes 0xFF8000 and the set's size
    // is the colour count. An empty picture never enters the loop and counts 0.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2]);
    return seen.size();
  }
};

Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  // The final 3 makes stb convert to RGB whatever the file holds; n receives the file's own
  // channel count and is not needed. If reading fails, rgb stays empty, and ExpectAPicture then
  // rejects the result.
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
  if (data) {
    p.rgb.assign(data, data + size_t(p.w) * size_t(p.h) * 3);
    stbi_image_free(data);
  }
  return p;
}

// Fraction of pixels whose colour differs by more than a small tolerance.
double Differs(const Picture& a, const Picture& b) {
  // Pictures of different sizes count as wholly changed. This also keeps the loop, which is
  // bounded by a's bytes, from reading past the end of b.
  if (a.w != b.w || a.h != b.h) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    // The bytes are promoted to int before subtracting, so a negative difference survives until
    // abs.
    int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    // The sum runs from 0 to 765. A shift of 8 in all three channels gives 24 and still counts as
    // equal; 9, 8 and 8 give 25 and count as changed.
    if (d > 24) ++n;
  }
  return double(n) / double(a.rgb.size() / 3);
}

// A few frames of `world` through `window` (so components start and figures pose), then the picture.
Picture ShootThrough(render::WindowFrontend& window, World& world, const std::string& name) {
  for (int i = 0; i < 3; ++i) {
    world.input().BeginFrame();
    window.PollEvents(world);
    world.Frame(1.0f / 30);
    window.Render(world);
  }
  std::string path = std::string(RENDER_TEST_OUT) + "/" + name;
  EXPECT_TRUE(window.Screenshot(path));
  return Load(path);
}

// A small hidden window without sound or vsync.
render::WindowOptions TestWindow() {
  render::WindowOptions o;
  o.width = 640;
  o.height = 360;
  o.hidden = true;
  o.vsync = false;
  o.sound = false;
  return o;
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = render::CreateWindowFrontend(TestWindow());
    if (!window_) GTEST_SKIP() << "no display or no OpenGL 3.3 core context";
    std::filesystem::create_directories(RENDER_TEST_OUT);
  }

  Picture Shoot(World& world, const std::string& name) { return ShootThrough(*window_, world, name); }

  std::unique_ptr<render::WindowFrontend> window_;
};

// A failed ASSERT leaves only this helper; the calling test carries on with its remaining checks.
void ExpectAPicture(const Picture& p) {
  ASSERT_EQ(p.w, 640);
  ASSERT_EQ(p.h, 360);
  EXPECT_GT(p.DistinctColors(), 50u) << "a flat, blank image";
}

TEST_F(GlTest, MenuAndCityAreDrawnAndDiffer) {
  World menuWorld;
  render::demo::BuildMenu(menuWorld);
  Picture menu = Shoot(menuWorld, "menu.png");
  ExpectAPicture(menu);

  World cityWorld;
  render::demo::BuildCity(cityWorld);
  render::demo::BuildHud(cityWorld);
  Picture city = Shoot(cityWorld, "city.png");
  ExpectAPicture(city);

  EXPECT_GT(Differs(menu, city), 0.5) << "the menu and the map look alike";
}

// The city without shadows through `window`, three frames, as a picture.
Picture ShootPlainCity(render::WindowFrontend& window, const std::string& name) {
  World world;
  render::demo::CityOptions city;
  city.shadows = false;
  render::demo::BuildCity(world, city);
  return ShootThrough(window, world, name);
}

// Only the pixels on shape edges change, and the picture keeps its brightness.
void ExpectOnlyEdgesSmoothed(const Picture& jagged, const Picture& smoothed) {
  ExpectAPicture(jagged);
  ExpectAPicture(smoothed);
  double changed = Differs(jagged, smoothed);
  EXPECT_GT(changed, 0.002) << "anti-aliasing changed no edge";
  EXPECT_LT(changed, 0.15) << "anti-aliasing changed more than the edges";
  EXPECT_NEAR(smoothed.MeanLuma(), jagged.MeanLuma(), 3.0);
}

TEST_F(GlTest, AntiAliasingSmoothsTheEdgesAndNothingElse) {
  // The fixture's window takes the default: the edge fringes on a software rasteriser, 4 samples
  // on a GPU.
  render::WindowOptions o = TestWindow();
  o.antiAliasingSamples = 0;
  auto plain = render::CreateWindowFrontend(o);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->antiAliasingSamples(), 0);
  EXPECT_FALSE(plain->edgeSmoothing());
  o.antiAliasingSamples = 4;
  auto smooth = render::CreateWindowFrontend(o);
  ASSERT_NE(smooth, nullptr);
  if (smooth->antiAliasingSamples() == 0) GTEST_SKIP() << "the GL driver offers no multisampling";
  EXPECT_LE(smooth->antiAliasingSamples(), 4);
  ExpectOnlyEdgesSmoothed(ShootPlainCity(*plain, "aa_off.png"), ShootPlainCity(*smooth, "aa_4.png"));
}

TEST_F(GlTest, EdgeSmoothingSmoothsTheEdgesAndNothingElse) {
  render::WindowOptions o = TestWindow();
  o.antiAliasingSamples = 0;
  auto plain = render::CreateWindowFrontend(o);
  ASSERT_NE(plain, nullptr);
  o.edgeSmoothing = true;
  auto smooth = render::CreateWindowFrontend(o);
  ASSERT_NE(smooth, nullptr);
  if (!smooth->edgeSmoothing()) GTEST_SKIP() << "the edge smoothing pass did not build on this driver";
  EXPECT_EQ(smooth->antiAliasingSamples(), 0);
  ExpectOnlyEdgesSmoothed(ShootPlainCity(*plain, "smooth_off.png"), ShootPlainCity(*smooth, "smooth_on.png"));

  // With multisampling on, the pass is not used on top of it.
  o.antiAliasingSamples = 4;
  auto both = render::CreateWindowFrontend(o);
  ASSERT_NE(both, nullptr);
  EXPECT_NE(both->antiAliasingSamples() > 0, both->edgeSmoothing());
}

// A white box turned 20 degrees in front of a black wall, both unlit: without anti-aliasing every
// pixel near the box's sloped outline is one colour or the other.
Picture ShootTiltedBox(render::WindowFrontend& window, const std::string& name) {
  World world;
  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -6});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<Camera>();
  RenderSettings::Of(world).fog = false;
  GameObject* wall = world.CreateObject("Wall");
  wall->transform().SetPosition({0, 0, 4});
  wall->AddComponent<ShapeVisual>(Shape::Box, Vec3(40, 40, 1), Vec4(0, 0, 0, 1))->unlit = true;
  GameObject* box = world.CreateObject("Box");
  box->transform().SetRotation(Euler(0, 0, 20));
  box->AddComponent<ShapeVisual>(Shape::Box, Vec3(3, 2, 1), Vec4(1, 1, 1, 1))->unlit = true;
  return ShootThrough(window, world, name);
}

TEST_F(GlTest, EdgeAntiAliasingBlendsTheOutlinesOnly) {
  render::WindowOptions o = TestWindow();
  o.antiAliasingSamples = 0;
  o.edgeAntiAliasing = 0;
  auto plain = render::CreateWindowFrontend(o);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->edgeAntiAliasing());
  o.edgeAntiAliasing = 1;
  auto fringed = render::CreateWindowFrontend(o);
  ASSERT_NE(fringed, nullptr);
  EXPECT_TRUE(fringed->edgeAntiAliasing());
  EXPECT_EQ(fringed->antiAliasingSamples(), 0);

  Picture jagged = ShootTiltedBox(*plain, "fringes_off.png");
  Picture smooth = ShootTiltedBox(*fringed, "fringes_on.png");
  ASSERT_EQ(jagged.w, smooth.w);
  auto between = [](double l) { return l > 24 && l < 231; };
  size_t blendedBefore = 0, blended = 0, changedAwayFromOutline = 0;
  for (int y = 1; y + 1 < smooth.h; ++y) {
    for (int x = 1; x + 1 < smooth.w; ++x) {
      blendedBefore += between(jagged.Luma(x, y));
      blended += between(smooth.Luma(x, y));
      if (std::abs(smooth.Luma(x, y) - jagged.Luma(x, y)) < 8) continue;
      // A changed pixel is a black one beside the white box in the sharp picture.
      bool besideBox = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) besideBox |= jagged.Luma(x + dx, y + dy) > 128;
      changedAwayFromOutline += !(jagged.Luma(x, y) < 128 && besideBox);
    }
  }
  EXPECT_LT(blendedBefore, 20u) << "the sharp picture already has blended pixels";
  // The box's outline, 2 x (3 + 2) m seen from 6 m, runs along some 480 pixels of this window:
  // most pixels of it outside the box get part of the box's colour.
  EXPECT_GT(blended, 300u) << "the outline was not blended";
  EXPECT_EQ(changedAwayFromOutline, 0u) << "pixels changed that do not border the box from outside";
  EXPECT_NEAR(smooth.MeanLuma(), jagged.MeanLuma(), 3.0);

  // The city's shape edges, as the other kinds of anti-aliasing are checked.
  ExpectOnlyEdgesSmoothed(ShootPlainCity(*plain, "fringes_city_off.png"), ShootPlainCity(*fringed, "fringes_city_on.png"));

  // Multisampling, where the driver has it, takes the place of the fringes.
  o.antiAliasingSamples = 4;
  auto both = render::CreateWindowFrontend(o);
  ASSERT_NE(both, nullptr);
  EXPECT_NE(both->antiAliasingSamples() > 0, both->edgeAntiAliasing());
  // By default a window gets one kind: 4x multisampling on a GPU, the fringes on a software
  // rasteriser. Anti-aliasing asked off is off, fringes included, unless they are asked for.
  auto byDefault = render::CreateWindowFrontend(TestWindow());
  ASSERT_NE(byDefault, nullptr);
  EXPECT_NE(byDefault->antiAliasingSamples() > 0, byDefault->edgeAntiAliasing());
  render::WindowOptions off = TestWindow();
  off.antiAliasingSamples = 0;
  auto none = render::CreateWindowFrontend(off);
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->edgeAntiAliasing());
}

// A see-through red box (a mission marker's kind) in front of the grey city: its pixels turn
// redder, and only partly (what is behind still shows).
TEST_F(GlTest, SeeThroughShapesTintWhatIsBehind) {
  World plain, tinted;
  render::demo::BuildCity(plain);
  render::demo::BuildCity(tinted);
  Camera* cam = tinted.FindObjectOfType<Camera>();
  GameObject* marker = tinted.CreateObject("Marker");
  Transform& eye = cam->gameObject()->transform();
  marker->transform().SetPosition(eye.position() + eye.forward() * 4.0f);
  marker->transform().SetRotation(eye.rotation());
  marker->AddComponent<ShapeVisual>(Shape::Box, Vec3(1.5f, 1.5f, 0.2f), Vec4(1, 0.1f, 0.1f, 0.45f))->castShadows = false;
  Picture before = Shoot(plain, "marker_off.png");
  Picture after = Shoot(tinted, "marker_on.png");
  const int cx = after.w / 2, cy = after.h / 2;
  const unsigned char* b = &before.rgb[(size_t(cy) * size_t(before.w) + size_t(cx)) * 3];
  const unsigned char* a = &after.rgb[(size_t(cy) * size_t(after.w) + size_t(cx)) * 3];
  EXPECT_GT(a[0] - a[1], b[0] - b[1] + 40) << "the see-through box does not tint the middle of the view";
  EXPECT_GT(int(a[1]), int(b[1]) * 0.3) << "the see-through box hides what is behind it";
  EXPECT_GT(Differs(before, after), 0.02);
}

// Builds the same city twice with only the shadow option changed. One check asks that enough
// pixels differ, the other that the change goes towards dark.
TEST_F(GlTest, ShadowsDarkenTheCity) {
  World lit, shadowed;
  render::demo::CityOptions o;
  o.shadows = false;
  render::demo::BuildCity(lit, o);
  o.shadows = true;
  render::demo::BuildCity(shadowed, o);
  Picture off = Shoot(lit, "city_shadows_off.png");
  Picture on = Shoot(shadowed, "city_shadows_on.png");
  ExpectAPicture(off);
  ExpectAPicture(on);
  EXPECT_GT(Differs(on, off), 0.02) << "shadows changed nothing";
  EXPECT_LT(on.MeanLuma(), off.MeanLuma()) << "shadows should only take light away";
}

// Compares two ways of having no shadows: b keeps the default light but clears the world's render
// setting, while c is built without shadows from the start. The world a is the control that proves
// the setting has an effect.
TEST_F(GlTest, TheShadowSettingTurnsShadowsOff) {
  World a, b;
  render::demo::BuildCity(a);
  render::demo::BuildCity(b);
  RenderSettings::Of(b).shadows = false;
  render::demo::CityOptions noShadows;
  noShadows.shadows = false;
  World c;
  render::demo::BuildCity(c, noShadows);
  Picture withShadows = Shoot(a, "setting_on.png");
  Picture switchedOff = Shoot(b, "setting_off.png");
  Picture lightWithout = Shoot(c, "light_off.png");
  EXPECT_GT(Differs(withShadows, switchedOff), 0.02);
  // Of 230400 pixels, at most 230 may differ here.
  EXPECT_LT(Differs(switchedOff, lightWithout), 0.001) << "the master switch and the light's own mode should agree";
}

// Both pictures come from one world and one camera, so the swapped material is what sets them
// apart.
TEST_F(GlTest, ABurntMaterialDarkensAndMottlesTheCar) {
  World world;
  GameObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({4, 2.5f, -4});
  cam->transform().LookAt({0, 0.8f, 0});
  cam->AddComponent<Camera>();
  world.CreateObject("Sun")->AddComponent<Light>();
  GameObject* car = render::demo::BuildCar(world, 0.85f, 0.15f, 0.1f);
  Picture paint = Shoot(world, "car_paint.png");
  Material crash;
  crash.color = Vec4(0.16f, 0.14f, 0.12f, 1);
  crash.soot = 1;
  MaterialRef burnt = RegisterMaterial(world.resources(), crash, "Materials/CrashMetal");
  // The visuals found under the car share the one registered material, so body and parts burn
  // alike.
  for (ShapeVisual* v : car->GetComponentsInChildren<ShapeVisual>()) v->material = burnt;
  Picture wreck = Shoot(world, "car_burnt.png");
  EXPECT_GT(Differs(paint, wreck), 0.05);
  EXPECT_LT(wreck.MeanLuma(), paint.MeanLuma());
  // Soot is a pattern, not one flat colour: the wreck's centre shows many shades.
  std::set<int> shades;
  // An 80 by 60 block around the centre (320, 180), where the camera looks at the car. Luma is cut
  // to whole numbers, so tiny variations do not count as separate shades.
  for (int y = 150; y < 210; ++y)
    for (int x = 280; x < 360; ++x) shades.insert(int(wreck.Luma(x, y)));
  EXPECT_GT(shades.size(), 12u);
}

TEST_F(GlTest, AHigherDepthCameraTakesOverAndHandsBack) {
  World world;
  render::demo::BuildCity(world);
  Picture main = Shoot(world, "camera_main.png");

  GameObject* carCam = world.CreateObject("CarCamera");
  carCam->transform().SetPosition({120, 60, 120});
  carCam->transform().LookAt({40, 0, 40});
  auto* cam = carCam->AddComponent<Camera>();
  // The greater depth is what lets this camera win over the city's own one.
  cam->depth = 5;
  cam->fieldOfView = 70;
  Picture other = Shoot(world, "camera_switched.png");
  EXPECT_GT(Differs(main, other), 0.3);

  cam->SetEnabled(false);
  Picture back = Shoot(world, "camera_back.png");
  // The world has run six more frames since the first picture, so a small difference is allowed
  // instead of demanding identical images.
  EXPECT_LT(Differs(main, back), 0.01);
}

// Only the far clip distance differs between the two cities, so the changed pixels come from what
// lies beyond 30 units.
TEST_F(GlTest, FarClipLeavesDistantBuildingsOut) {
  render::demo::CityOptions o;
  o.farClip = 1000;
  World far;
  render::demo::BuildCity(far, o);
  o.farClip = 30;
  World near;
  render::demo::BuildCity(near, o);
  Picture a = Shoot(far, "far_1000.png");
  Picture b = Shoot(near, "far_30.png");
  EXPECT_GT(Differs(a, b), 0.05);
}

}  // namespace

// Events pushed into SDL's queue arrive in engine::Input under the engine's key names, and typed
// text reaches the focused input field.
#include <SDL.h>

#include "engine/ui/dropdown.h"
#include "engine/app/ui_automation.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_query.h"

namespace {

// Only the scancode is filled in and the keycode stays zero, so these tests exercise lookup by
// physical key. SDL copies the event into its queue, which is why a local variable will do.
void PushKey(Uint32 type, SDL_Scancode sc) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, so only the member belonging to this event type may be filled in.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

TEST_F(GlTest, KeysAndMouseArriveUnderTheirEngineNames) {
  World world;
  struct Case {
    SDL_Scancode code;
    const char* name;
  } cases[] = {{SDL_SCANCODE_W, "W"}, {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_LEFT, "LeftArrow"},
               {SDL_SCANCODE_1, "Alpha1"}, {SDL_SCANCODE_LSHIFT, "LeftShift"}};
  for (const Case& c : cases) {
    // Press and release each get an input frame of their own, so the down and up edges can be
    // checked separately.
    world.input().BeginFrame();
    PushKey(SDL_KEYDOWN, c.code);
    ASSERT_TRUE(window_->PollEvents(world));
    EXPECT_TRUE(world.input().GetKeyDown(c.name)) << c.name;
    world.input().BeginFrame();
    PushKey(SDL_KEYUP, c.code);
    window_->PollEvents(world);
    EXPECT_TRUE(world.input().GetKeyUp(c.name)) << c.name;
    EXPECT_FALSE(world.input().GetKey(c.name)) << c.name;
  }
  world.input().BeginFrame();
  PushMouse(SDL_MOUSEMOTION, 120, 80);
  PushMouse(SDL_MOUSEBUTTONDOWN, 120, 80);
  window_->PollEvents(world);
  EXPECT_TRUE(world.input().GetKeyDown("Mouse0"));
  // The position arrives unchanged, with y counted from the top; a flipped axis would put it near
  // 280 in this 360-high window.
  EXPECT_EQ(world.input().pointerPosition(), Vec2(120, 80));
  EXPECT_EQ(world.input().screenSize(), Vec2(640, 360));
}

TEST_F(GlTest, TypingFillsTheFocusedFieldAndAnOpenListIsDrawn) {
  World world;
  EventSystem::Install(world);
  render::demo::BuildMenu(world);
  // Taken before any input as the baseline; its frames also let the menu's components start before
  // the field is clicked.
  Picture closed = Shoot(world, "menu_closed.png");

  auto* field = FindUiObject<InputField>(world, "InputNamePlayer");
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(UiAutomation::Of(world).Press("InputNamePlayer"));  // a click focuses the field
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The name takes 8 bytes in UTF-8, two per letter, so the check also covers text whose byte
  // count differs from its letter count.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "Иван");
  SDL_PushEvent(&e);
  // Called for its frames, which deliver the queued text to the field; the returned picture is not
  // used.
  Shoot(world, "menu_typed.png");
  EXPECT_EQ(field->text(), "Иван");
  ASSERT_TRUE(UiAutomation::Of(world).Press("DropdownLanguage"));  // a press elsewhere also ends the edit
  Picture open = Shoot(world, "menu_open.png");
  EXPECT_GT(Differs(closed, open), 0.005) << "the typed name and the open language list show";
}

}  // namespace

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_build.h"

namespace {

// A plate over a head is a world-space canvas: it lands where its object is in the 3D view.
TEST_F(GlTest, WorldSpaceCanvasesAreDrawnInTheScene) {
  // Both worlds get the same camera, and only one gets the plate, so any difference between the
  // pictures is the plate itself.
  auto build = [](World& w, bool plate) {
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    if (!plate) return;
    GameObject* c = ui::CreateCanvas(w, "PlateCanvas");
    auto* canvas = c->GetComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    canvas->referenceResolution = Vec2(200, 40);
    canvas->worldUnitsPerReferenceUnit = 0.01f;  // 2 m by 0.4 m
    c->transform().SetPosition({2, 0, 5});       // right of the view's centre
    Image* bar = ui::CreateImage(w, "Image_fill_HP", c);
    ui::Rect(bar->gameObject())->Stretch();
    bar->color = Color(0, 1, 0, 1);
  };
  World without, with;
  build(without, false);
  build(with, true);
  Picture a = Shoot(without, "plate_without.png");
  Picture b = Shoot(with, "plate_with.png");
  double d = Differs(a, b);
  EXPECT_GT(d, 0.01);
  // The upper limit catches a plate spread over the screen instead of placed in the scene.
  EXPECT_LT(d, 0.2);
  // Right of centre, at mid height.
  const unsigned char* px = &b.rgb[(size_t(180) * size_t(b.w) + size_t(480)) * 3];
  // The sampled pixel (480, 180) lies three quarters across at mid height. Strong green with
  // little red shows the bar itself, not merely some change there.
  EXPECT_GT(px[1], 200);
  EXPECT_LT(px[0], 60);
}

}  // namespace

#include <stb_image_write.h>

#include "render/sprite_textures.h"

namespace {

TEST_F(GlTest, SpritePicturesLoadFromTheAssetsFolderOnly) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(RENDER_TEST_OUT) / "sprite_root";
  fs::create_directories(root / "assets" / "sprites");
  std::vector<unsigned char> red(4 * 4 * 4, 0);
  // Bytes 0 and 3 of each RGBA pixel are red and alpha, which makes an opaque red square.
  for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  // The last argument is the row stride: 4 pixels of 4 bytes make 16.
  ASSERT_TRUE(stbi_write_png((root / "assets" / "sprites" / "TestRed.png").string().c_str(), 4, 4, 4, red.data(), 16));

  render::SpriteTextures sprites({root});
  const render::SpriteTexture& t = sprites.Get("Sprites/TestRed");
  EXPECT_NE(t.id, 0u);
  EXPECT_EQ(t.width, 4);
  // Id 0 is the answer for a picture that cannot be had. Names that climb out with ".." or start
  // at the filesystem root must get the same answer.
  EXPECT_EQ(sprites.Get("Sprites/NoSuchPicture").id, 0u);
  EXPECT_EQ(sprites.Get("../../../etc/passwd").id, 0u);
  EXPECT_EQ(sprites.Get("/etc/passwd").id, 0u);
}

}  // namespace

namespace {

// SDL gives finger positions as fractions of the window, so (0.25, 0.5) must come out as (160,
// 180) in 640 by 360. The fixed finger id ties down, motion and up into one touch.
void PushFinger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 7;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

TEST_F(GlTest, TouchesComeWithTheirPhasesInPixels) {
  World world;
  PushFinger(SDL_FINGERDOWN, 0.25f, 0.5f);
  window_->PollEvents(world);
  ASSERT_EQ(world.input().touches().size(), 1u);
  EXPECT_EQ(world.input().touches()[0].phase, Touch::Phase::Began);
  EXPECT_EQ(world.input().touches()[0].position, Vec2(160, 180));
  // No event is queued here: polling alone moves the touch from Began to Stationary.
  window_->PollEvents(world);
  ASSERT_EQ(world.input().touches().size(), 1u);
  EXPECT_EQ(world.input().touches()[0].phase, Touch::Phase::Stationary);
  PushFinger(SDL_FINGERMOTION, 0.5f, 0.5f);
  window_->PollEvents(world);
  EXPECT_EQ(world.input().touches()[0].phase, Touch::Phase::Moved);
  PushFinger(SDL_FINGERUP, 0.5f, 0.5f);
  window_->PollEvents(world);
  // A lifted finger stays listed for one poll so that game code can see the Ended phase; the next
  // poll drops it.
  ASSERT_EQ(world.input().touches().size(), 1u);
  EXPECT_EQ(world.input().touches()[0].phase, Touch::Phase::Ended);
  window_->PollEvents(world);
  EXPECT_TRUE(world.input().touches().empty());
  EXPECT_FALSE(world.input().GetKey("Mouse0")) << "a finger is not also the mouse";
}

}  // namespace

#include "engine/ui/joystick.h"

namespace {

// From the keyboard to the on-screen stick, the way a player on a desktop moves.
TEST_F(GlTest, TheWKeyPushesTheMovementStick) {
  World world;
  EventSystem::Install(world);
  render::demo::BuildHud(world);
  auto* stick = FindUiObject<Joystick>(world, "MoveJoystick");
  ASSERT_NE(stick, nullptr);
  world.input().BeginFrame();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
  window_->PollEvents(world);
  world.Frame(1.0f / 30);
  EXPECT_GT(stick->direction().y, 0.9f);
  // No key-up has been sent yet, so the stick stays pushed through the frames Shoot runs.
  Picture pushed = Shoot(world, "stick_pushed.png");
  world.input().BeginFrame();
  PushKey(SDL_KEYUP, SDL_SCANCODE_W);
  window_->PollEvents(world);
  world.Frame(1.0f / 30);
  EXPECT_EQ(stick->direction(), Vec2(0));
  Picture released = Shoot(world, "stick_released.png");
  EXPECT_GT(Differs(pushed, released), 0.001) << "the knob moved on screen";
}

}  // namespace

#include "engine/audio/audio_clip.h"
#include "render/sound_output.h"

namespace {

// SDL's dummy driver stands in for a sound card: the speaker opens, takes voices, closes.
TEST(SoundOutput, PlaysVoicesOnADummyDevice) {
  // The driver must be chosen before Open, as SDL reads the variable when audio starts. It is
  // cleared right afterwards so later code in this process does not inherit it.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto speaker = render::SoundOutput::Open();
  unsetenv("SDL_AUDIODRIVER");
  if (!speaker) GTEST_SKIP() << "SDL has no dummy audio driver here";
  auto clip = std::make_shared<AudioClip>();
  clip->name = "Sound/Weapon/SndShot";
  clip->duration = 0.3f;
  std::vector<AudioVoiceMix> voices(2);
  voices[0].id = 1;
  voices[0].clip = clip;
  voices[0].gain = 0.8f;
  voices[1].id = 2;
  voices[1].clip = clip;
  voices[1].loop = true;
  voices[1].pitch = 100;  // out of range: clamped, not trusted
  speaker->Submit(voices);
  // Gives the device time to run with both voices; the shot lasts 300 ms, so it is cut off by the
  // empty list rather than by its own end.
  SDL_Delay(50);
  speaker->Submit({});
  SDL_Delay(20);
  // Nothing audible can be checked, so reaching this point without a crash or hang is the result.
  SUCCEED();
}

}  // namespace

namespace {

TEST_F(GlTest, ALockedCursorParksThePointerWithoutTurningTheCamera) {
  World world;
  world.input().BeginFrame();
  // Puts the pointer at a known place first. Parking it at (-1, -1) is then a jump of (-301,
  // -201), which must not appear as a delta.
  PushMouse(SDL_MOUSEMOTION, 300, 200);
  window_->PollEvents(world);
  world.input().BeginFrame();
  world.input().SetCursorLocked(true);
  window_->PollEvents(world);
  EXPECT_EQ(world.input().pointerPosition(), Vec2(-1, -1)) << "nothing on screen is under a locked cursor";
  EXPECT_EQ(world.input().pointerDelta(), Vec2(0));
  world.input().BeginFrame();
  world.input().SetCursorLocked(false);
  window_->PollEvents(world);
  // Unlocking brings the pointer back into the window, and that jump must not count as movement
  // either.
  EXPECT_GE(world.input().pointerPosition().x, 0);
  EXPECT_EQ(world.input().pointerDelta(), Vec2(0));
}

}  // namespace

namespace {

// A resized window lays the UI out for its new size and draws (and shoots) at that size.
TEST_F(GlTest, AResizedWindowDrawsAtItsNewSize) {
  World world;
  render::demo::BuildMenu(world);
  Shoot(world, "before_resize.png");
  // Resizes through SDL directly, finding the window by the GL context that is current on this
  // thread.
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 800, 450);
  std::string path = std::string(RENDER_TEST_OUT) + "/after_resize.png";
  // The same frame order as in Shoot: the resize is polled before the world lays out its UI and
  // before anything is drawn.
  for (int i = 0; i < 2; ++i) {
    world.input().BeginFrame();
    window_->PollEvents(world);
    world.Frame(1.0f / 30);
    window_->Render(world);
  }
  ASSERT_TRUE(window_->Screenshot(path));
  Picture p = Load(path);
  // The size comes from the saved file, so it shows what Screenshot captured, while screenSize
  // below shows what the world was told.
  EXPECT_EQ(p.w, 800);
  EXPECT_EQ(p.h, 450);
  EXPECT_EQ(world.input().screenSize(), Vec2(800, 450));
  EXPECT_GT(p.DistinctColors(), 50u);
}

}  // namespace
