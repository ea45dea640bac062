// render_png_check MENU MAP_SHADOWS MAP_NO_SHADOWS [MAP_WALKED]
// Checks the game's own screenshots: each is a real picture (not one flat colour), the menu and
// the map look different, the map with shadows differs from the map without and is darker, and
// (when given) walking changed the view. Prints what it found; exit 1 on the first failure.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

bool Load(const char* path, Picture& p) {
  int n = 0;
  unsigned char* d = stbi_load(path, &p.w, &p.h, &n, 3);
  if (!d) return false;
  p.rgb.assign(d, d + size_t(p.w) * size_t(p.h) * 3);
  stbi_image_free(d);
  return true;
}

size_t Colors(const Picture& p) {
  std::set<unsigned> s;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) s.insert(unsigned(p.rgb[i]) << 16 | unsigned(p.rgb[i + 1]) << 8 | p.rgb[i + 2]);
  return s.size();
}

double Luma(const Picture& p) {
  double s = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) s += 0.299 * p.rgb[i] + 0.587 * p.rgb[i + 1] + 0.114 * p.rgb[i + 2];
  return s / double(p.rgb.size() / 3);
}

double Differs(const Picture& a, const Picture& b) {
  if (a.w != b.w || a.h != b.h) return 1;
  size_t n = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
    if (d > 24) ++n;
  }
  return double(n) / double(a.rgb.size() / 3);
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "render_png_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: render_png_check MENU MAP_SHADOWS MAP_NO_SHADOWS [MAP_WALKED]");
  std::vector<Picture> pics(size_t(argc - 1));
  for (int i = 1; i < argc; ++i) {
    if (!Load(argv[i], pics[size_t(i - 1)])) return Fail(std::string("cannot read ") + argv[i]);
    size_t c = Colors(pics[size_t(i - 1)]);
    std::printf("%s: %dx%d, %zu colours, mean luma %.1f\n", argv[i], pics[size_t(i - 1)].w, pics[size_t(i - 1)].h, c,
                Luma(pics[size_t(i - 1)]));
    if (c < 50) return Fail(std::string(argv[i]) + " is blank");
  }
  const Picture &menu = pics[0], &lit = pics[1], &unlit = pics[2];
  double menuMap = Differs(menu, lit), shadows = Differs(lit, unlit);
  std::printf("menu against map: %.1f%% of pixels differ; shadows on against off: %.1f%%\n", menuMap * 100, shadows * 100);
  if (menuMap < 0.3) return Fail("the menu and the map look alike");
  if (shadows < 0.005) return Fail("shadows on and off look alike");
  if (Luma(lit) >= Luma(unlit)) return Fail("the map with shadows is not darker than without");
  if (argc > 4) {
    double walked = Differs(lit, pics[3]);
    std::printf("map before against after walking: %.1f%%\n", walked * 100);
    if (walked < 0.01) return Fail("walking did not change the view");
  }
  std::printf("render_png_check: ok\n");
  return 0;
}
