#pragma once
// WritePng: RGBA8 pixels to a PNG file, creating missing folders. bottomUp says the rows come from
// OpenGL (first row at the bottom). False, with a log line, when the file cannot be written.
#include <string>
#include <vector>

namespace render {

bool WritePng(const std::string& path, int width, int height, std::vector<unsigned char> rgba, bool bottomUp);

}  // namespace render
