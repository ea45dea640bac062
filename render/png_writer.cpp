/*
 * Checks a pixel buffer, puts its rows in top-down order, makes it opaque and saves it as a PNG.
 */
#include "render/png_writer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace render {

bool WritePng(const std::string& path, int width, int height, std::vector<unsigned char> rgba, bool bottomUp) {
  // Widening to size_t before multiplying keeps the byte count from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
    engine::log::Warning("screenshot: no picture to write to " + path);
    return false;
  }
  size_t stride = size_t(width) * 4;
  if (bottomUp) {
    // Swapping stops at half the height: with 5 rows, 0 and 4 then 1 and 3 trade places, and row 2
    // stays.
    for (int y = 0; y < height / 2; ++y) {
      std::swap_ranges(rgba.begin() + long(size_t(y) * stride), rgba.begin() + long(size_t(y + 1) * stride),
                       rgba.begin() + long(size_t(height - 1 - y) * stride));
    }
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
  std::error_code ec;
  std::filesystem::path p(path);
  // A bare file name has no parent, so there is no folder to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), int(stride))) {
    engine::log::Warning("screenshot: could not write " + path);
    return false;
  }
  engine::log::Info("screenshot: wrote " + path);
  return true;
}

}  // namespace render
