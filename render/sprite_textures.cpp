/*
 * Gives each sprite a GL texture through two caches: one keyed by name for pictures read from
 * files, one keyed by address for run-time pictures. Get with a sprite chooses by whether the
 * sprite carries a picture. Misses are stored as well, with id 0, so callers must test the id
 * before drawing.
 */
#include "render/sprite_textures.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/sprite.h"
#include "render/sprite_files.h"

namespace render {

SpriteTextures::SpriteTextures() : roots_(DefaultSpriteRoots()) {}

namespace {

SpriteTexture Upload(int w, int h, const unsigned char* rgba) {
  SpriteTexture t;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  t.width = w;
  t.height = h;
  return t;
}

}  // namespace

const SpriteTexture& SpriteTextures::Get(const engine::Sprite& sprite) {
  if (!sprite.picture) return Get(sprite.name);
  // Entries of dead pictures go before the lookup: a new picture may be allocated at the address
  // of a freed one and would otherwise be given the old texture.
  for (auto it = uploaded_.begin(); it != uploaded_.end();) {
    if (it->second.picture.expired()) {
      glDeleteTextures(1, &it->second.texture.id);
      it = uploaded_.erase(it);
    } else {
      ++it;
    }
  }
  const engine::Picture& p = *sprite.picture;
  auto it = uploaded_.find(&p);
  if (it != uploaded_.end()) return it->second.texture;
  SpriteTexture t;
  // glTexImage2D reads width * height * 4 bytes, so the size must match: a 2 x 3 picture needs 24.
  // Any other picture is cached with id 0.
  if (p.width > 0 && p.height > 0 && p.rgba.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4) {
    t = Upload(p.width, p.height, p.rgba.data());
  }
  return uploaded_.emplace(&p, Uploaded{sprite.picture, t}).first->second.texture;
}

SpriteTextures::~SpriteTextures() {
  for (auto& [key, u] : uploaded_) {
    if (u.texture.id) glDeleteTextures(1, &u.texture.id);
  }
  for (auto& [name, t] : cache_) {
    if (t.id) glDeleteTextures(1, &t.id);
  }
}

const SpriteTexture& SpriteTextures::Get(const std::string& name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  SpriteTexture t;
  bool found = false;
  std::error_code ec;
  for (const auto& path : SpriteFileCandidates(roots_, name)) {
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    found = true;
    int w = 0, h = 0, n = 0;
    // Asks for 4 channels whatever the file holds, as Upload expects RGBA. An unreadable file
    // still counts as found, and the next candidate is tried.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) {
      engine::log::Warning("sprite: " + path.string() + " is not a readable picture");
      continue;
    }
    t = Upload(w, h, data);
    stbi_image_free(data);
    break;
  }
  // Once per name (misses are cached): a picture the game names but the assets lack.
  if (!found) engine::log::Warning("sprite: no picture for \"" + name + "\"");
  return cache_.emplace(name, t).first->second;
}

}  // namespace render
