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
#include "engine/visual/render_settings.h"
#include "render/demo/demo_scene.h"
#include "render/window_frontend.h"

namespace {

using namespace engine;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  double Luma(int x, int y) const {
    const unsigned char* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
  double MeanLuma() const {
    double s = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s += Luma(x, y);
    return s / (double(w) * h);
  }
  size_t DistinctColors() const {
    std::set<unsigned> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(unsigned(rgb[i]) << 16 | unsigned(rgb[i + 1]) << 8 | rgb[i + 2]);
    return seen.size();
  }
};

Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
  if (data) {
    p.rgb.assign(data, data + size_t(p.w) * size_t(p.h) * 3);
    stbi_image_free(data);
  }
  return p;
}

// Fraction of pixels whose colour differs by more than a small tolerance.
double Differs(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    if (d > 24) ++n;
  }
  return double(n) / double(a.rgb.size() / 3);
}

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    render::WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.vsync = false;
    o.sound = false;
    window_ = render::CreateWindowFrontend(o);
    if (!window_) GTEST_SKIP() << "no display or no OpenGL 3.3 core context";
    std::filesystem::create_directories(RENDER_TEST_OUT);
  }

  // A few frames so components start and figures pose, then the picture.
  Picture Shoot(World& world, const std::string& name) {
    for (int i = 0; i < 3; ++i) {
      world.input().BeginFrame();
      window_->PollEvents(world);
      world.Frame(1.0f / 30);
      window_->Render(world);
    }
    std::string path = std::string(RENDER_TEST_OUT) + "/" + name;
    EXPECT_TRUE(window_->Screenshot(path));
    return Load(path);
  }

  std::unique_ptr<render::WindowFrontend> window_;
};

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
  EXPECT_LT(Differs(switchedOff, lightWithout), 0.001) << "the master switch and the light's own mode should agree";
}

TEST_F(GlTest, AHigherDepthCameraTakesOverAndHandsBack) {
  World world;
  render::demo::BuildCity(world);
  Picture main = Shoot(world, "camera_main.png");

  GameObject* carCam = world.CreateObject("CarCamera");
  carCam->transform().SetPosition({120, 60, 120});
  carCam->transform().LookAt({40, 0, 40});
  auto* cam = carCam->AddComponent<Camera>();
  cam->depth = 5;
  cam->fieldOfView = 70;
  Picture other = Shoot(world, "camera_switched.png");
  EXPECT_GT(Differs(main, other), 0.3);

  cam->SetEnabled(false);
  Picture back = Shoot(world, "camera_back.png");
  EXPECT_LT(Differs(main, back), 0.01);
}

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
