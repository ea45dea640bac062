/*
 * Checks downloaded bytes in order of cost, signature, then header size, then full decoding with
 * stb_image, and copies the pixels into a Picture that owns them.
 */
#include "engine/http/picture_decode.h"

#include <stb_image.h>

#include <cstring>

namespace engine::http {

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, int maxSide, std::string* why) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto fail = [why](const char* text) {
    if (why) *why = text;
    return std::shared_ptr<const Picture>();
  };
  if (bytes.size() < sizeof kPng || std::memcmp(bytes.data(), kPng, sizeof kPng) != 0) {
    return fail("the reply is not a PNG picture");
  }
  // stb_image takes the length as an int, so anything above its maximum must be refused before the
  // cast.
  if (bytes.size() > 0x7fffffff) return fail("the picture is too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return fail("the PNG picture cannot be read");
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) return fail("the picture is too large");
  // The final 4 forces RGBA whatever channel count the file has, so a 2 by 3 picture yields 24
  // bytes below.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!pixels) return fail("the PNG picture cannot be decoded");
  auto pic = std::make_shared<Picture>();
  pic->width = w;
  pic->height = h;
  pic->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return pic;
}

}  // namespace engine::http
