#pragma once
// SpriteTextures: pictures for UI sprites, loaded once by name from PNG files and kept as GL
// textures for the life of the window; render/sprite_files.h says where a name's file is looked
// for. A miss is remembered (and logged once), so a missing file costs one look. A sprite made
// from a run-time picture (a downloaded banner) is uploaded from its pixels instead, once per
// picture; the texture goes when the picture is no longer held.
// Needs the window's GL context current.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct Picture;
struct Sprite;
}  // namespace engine

namespace render {

struct SpriteTexture {
  unsigned id = 0;  // GL texture; 0 when there is no picture
  int width = 0, height = 0;
};

class SpriteTextures {
 public:
  // Search roots, in order; by default DefaultSpriteRoots().
  SpriteTextures();
  explicit SpriteTextures(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  const SpriteTexture& Get(const std::string& name);
  const SpriteTexture& Get(const engine::Sprite& sprite);

 private:
  struct Uploaded {
    std::weak_ptr<const engine::Picture> picture;
    SpriteTexture texture;
  };
  std::map<const engine::Picture*, Uploaded> uploaded_;
  std::vector<std::filesystem::path> roots_;
  std::map<std::string, SpriteTexture> cache_;
};

}  // namespace render
