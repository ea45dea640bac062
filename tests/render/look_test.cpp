// The game's look, checked against reference pictures: the "Menu" scene and the map with its HUD,
// each in a 16:9 and a 4:3 window, are drawn by the real window code (Xvfb, Mesa's software
// renderer), halved, and compared with tests/render/look/*.png. A picture fails when more than
// kMaxChanged of its pixels differ by more than kPixelTolerance, so small driver differences pass
// and a broken or missing picture, a moved control or a wrong colour does not. The differences of
// a failed case are written next to the shot (white where changed).
//
// After a wanted change of the look, renew the references and look at them before committing:
//   GAME_LOOK_UPDATE=1 ctest -R render_look
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/source_root.h"
#include "engine/core/game_object.h"
#include "game/character/player_controller.h"
#include "game/content/player_template.h"
#include "game/net/sync_player_hp.h"
#include "game/ui/ui_element.h"
#include "render/window_frontend.h"
#include "tests/render/game_content_world.h"

namespace {

constexpr int kPixelTolerance = 48;   // sum of the three channels' differences, 0..765
constexpr double kMaxChanged = 0.001;  // of the pixels (a thin ring recoloured is about 0.2 %)

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  if (unsigned char* d = stbi_load(path.c_str(), &p.w, &p.h, &n, 3)) {
    p.rgb.assign(d, d + size_t(p.w) * size_t(p.h) * 3);
    stbi_image_free(d);
  }
  return p;
}

// Every 2x2 block averaged: the comparison is kinder to one-pixel edge differences and the
// references stay small.
Picture Halve(const Picture& p) {
  Picture h;
  h.w = p.w / 2;
  h.h = p.h / 2;
  h.rgb.resize(size_t(h.w) * size_t(h.h) * 3);
  for (int y = 0; y < h.h; ++y) {
    for (int x = 0; x < h.w; ++x) {
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return int(p.rgb[(size_t(yy) * size_t(p.w) + size_t(xx)) * 3 + size_t(c)]); };
        int s = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        h.rgb[(size_t(y) * size_t(h.w) + size_t(x)) * 3 + size_t(c)] = static_cast<unsigned char>((s + 2) / 4);
      }
    }
  }
  return h;
}

bool Save(const std::string& path, const Picture& p) {
  return stbi_write_png(path.c_str(), p.w, p.h, 3, p.rgb.data(), p.w * 3) != 0;
}

// The fraction of pixels that changed, and a picture of where.
double Changed(const Picture& a, const Picture& b, Picture* where) {
  if (a.w != b.w || a.h != b.h) return 1;
  *where = Picture{a.w, a.h, std::vector<unsigned char>(a.rgb.size(), 0)};
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    if (d > kPixelTolerance) {
      ++n;
      where->rgb[i] = where->rgb[i + 1] = where->rgb[i + 2] = 255;
    }
  }
  return double(n) / double(a.rgb.size() / 3);
}

struct Size {
  int w, h;
  const char* name;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class Look : public ::testing::TestWithParam<Size> {
 protected:
  void SetUp() override {
    render::WindowOptions o;
    o.width = GetParam().w;
    o.height = GetParam().h;
    o.hidden = true;
    o.vsync = false;
    o.sound = false;
    o.resizable = false;
    window_ = render::CreateWindowFrontend(o);
    if (!window_) GTEST_SKIP() << "no display or no OpenGL 3.3 core context";
    std::filesystem::create_directories(RENDER_TEST_OUT);
  }

  // Fixed steps, so the same frames are drawn every run; then the halved picture is compared.
  void Check(engine::World& world, const std::string& scene) {
    for (int i = 0; i < 12; ++i) {
      world.input().BeginFrame();
      window_->PollEvents(world);
      world.Frame(1.0f / 30);
      window_->Render(world);
    }
    const std::string name = scene + "_" + GetParam().name;
    const std::string shotPath = std::string(RENDER_TEST_OUT) + "/" + name + ".png";
    ASSERT_TRUE(window_->Screenshot(shotPath));
    Picture shot = Load(shotPath);
    ASSERT_EQ(shot.w, GetParam().w);
    ASSERT_EQ(shot.h, GetParam().h);
    Picture half = Halve(shot);
    const std::filesystem::path ref = std::filesystem::path(engine::SourceRoot()) / "tests/render/look" / (name + ".png");
    const char* update = std::getenv("GAME_LOOK_UPDATE");
    if (update && std::string(update) == "1") {
      ASSERT_TRUE(Save(ref.string(), half)) << ref;
      return;
    }
    Picture expected = Load(ref.string());
    ASSERT_GT(expected.w, 0) << "no reference " << ref << " (GAME_LOOK_UPDATE=1 makes it)";
    Picture where;
    double changed = Changed(expected, half, &where);
    std::printf("%s: %.3f%% of the pixels differ from the reference\n", name.c_str(), changed * 100);
    if (changed > kMaxChanged) Save(std::string(RENDER_TEST_OUT) + "/" + name + "_changed.png", where);
    EXPECT_LE(changed, kMaxChanged) << name << ": " << changed * 100 << "% of the pixels differ from " << ref
                                    << "; see " << RENDER_TEST_OUT << "/" << name << "[_changed].png";
  }

  std::unique_ptr<render::WindowFrontend> window_;
};

TEST_P(Look, TheMenuLooksAsItShould) {
  engine::log::SetQuiet(true);
  render_test::GameContentWorld game;
  ASSERT_TRUE(game.Load("Menu"));
  Check(game.world, "menu");
  engine::log::SetQuiet(false);
}

TEST_P(Look, TheMapsHudLooksAsItShould) {
  engine::log::SetQuiet(true);
  render_test::GameContentWorld game;
  ASSERT_TRUE(game.Load("Map"));
  // The person on foot at the first respawn point, as the HUD's local player: its controls show.
  engine::GameObject* spawn = game.world.Find("SpawnPoint_1");
  ASSERT_NE(spawn, nullptr);
  engine::GameObject* person = game.world.Instantiate(game::kPlayerTemplatePath, spawn->transform().position());
  ASSERT_NE(person, nullptr);
  auto* hp = person->GetComponent<game::SyncPlayerHP>();
  ASSERT_NE(hp, nullptr);
  hp->CurrentHP = hp->MaxHP;  // full health, as the server would have sent it
  auto huds = game.world.FindObjectsOfType<game::UI_element>(true);
  ASSERT_EQ(huds.size(), 1u);
  huds[0]->SetLocalPlayer(person->GetComponent<game::PlayerController>());
  Check(game.world, "hud");
  engine::log::SetQuiet(false);
}

INSTANTIATE_TEST_SUITE_P(Windows, Look, ::testing::Values(Size{1280, 720, "16x9"}, Size{1024, 768, "4x3"}),
                         [](const auto& info) { return std::string("w") + info.param.name; });

}  // namespace
