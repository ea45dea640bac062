// The game's look, checked against reference pictures: the "Menu" scene and the map with its HUD,
// each in a 16:9, a 4:3 and a 21:9 window, are drawn by the real window code (Xvfb, Mesa's software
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
#include "game/ui/ui_element.h"
#include "render/window_frontend.h"
#include "tests/render/game_content_world.h"

namespace {

constexpr int kPixelTolerance = 48;   // sum of the three channels' differences, 0..765
constexpr double kMaxChanged = 0.001;  // of the pixels (a thin ring recoloured is about 0.2 %)
// A small picture broken (a recoloured coin is 0.04 % of a HUD shot) shows as a patch: no 8 x 8
// block may change in more than three eighths of its pixels, which scattered edge noise never does.
constexpr int kBlock = 8;
constexpr int kMaxChangedInBlock = kBlock * kBlock * 3 / 8;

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

struct Difference {
  double changed = 1;  // fraction of the pixels
  int worstBlock = kBlock * kBlock;  // most changed pixels in one block
  int blockX = 0, blockY = 0;
};

// How much changed, and a picture of where.
Difference Changed(const Picture& a, const Picture& b, Picture* where) {
  Difference out;
  if (a.w != b.w || a.h != b.h) return out;
  *where = Picture{a.w, a.h, std::vector<unsigned char>(a.rgb.size(), 0)};
  const int bw = (a.w + kBlock - 1) / kBlock, bh = (a.h + kBlock - 1) / kBlock;
  std::vector<int> blocks(size_t(bw) * size_t(bh), 0);
  size_t n = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      size_t i = (size_t(y) * size_t(a.w) + size_t(x)) * 3;
      int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
      if (d > kPixelTolerance) {
        ++n;
        ++blocks[size_t(y / kBlock) * size_t(bw) + size_t(x / kBlock)];
        where->rgb[i] = where->rgb[i + 1] = where->rgb[i + 2] = 255;
      }
    }
  }
  out.changed = double(n) / double(a.rgb.size() / 3);
  out.worstBlock = 0;
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      int c = blocks[size_t(by) * size_t(bw) + size_t(bx)];
      if (c > out.worstBlock) out = {out.changed, c, bx * kBlock, by * kBlock};
    }
  }
  return out;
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
    Difference d = Changed(expected, half, &where);
    std::printf("%s: %.3f%% of the pixels differ from the reference, at most %d of %d in one block\n", name.c_str(),
                d.changed * 100, d.worstBlock, kBlock * kBlock);
    const bool failed = d.changed > kMaxChanged || d.worstBlock > kMaxChangedInBlock;
    if (failed) Save(std::string(RENDER_TEST_OUT) + "/" + name + "_changed.png", where);
    EXPECT_FALSE(failed) << name << ": " << d.changed * 100 << "% of the pixels differ from " << ref << ", "
                         << d.worstBlock << " of the " << kBlock * kBlock << " in the block at (" << d.blockX << ", "
                         << d.blockY << ") of the halved picture; see " << RENDER_TEST_OUT << "/" << name
                         << "[_changed].png";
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
  ASSERT_NE(game.SpawnLocalPerson(), nullptr);
  Check(game.world, "hud");
  engine::log::SetQuiet(false);
}

INSTANTIATE_TEST_SUITE_P(Windows, Look, ::testing::Values(Size{1280, 720, "16x9"}, Size{1024, 768, "4x3"},
                                                               Size{1680, 720, "21x9"}),
                         [](const auto& info) { return std::string("w") + info.param.name; });

}  // namespace
