/*
 * Turns a sprite name into file paths: a name check first, then two candidate paths per root, of
 * which the search returns the first that is a regular file.
 */
#include "render/sprite_files.h"

#include "engine/core/source_root.h"

namespace render {

namespace {

// Compares whole path parts, so "a..b" passes while "a/../b" is refused. An empty name, a leading
// slash or a backslash anywhere is refused too.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

std::vector<std::filesystem::path> DefaultSpriteRoots() {
  std::error_code ec;
  std::vector<std::filesystem::path> roots{std::filesystem::current_path(ec)};
#ifdef GAME_GENERATED_DIR
  roots.emplace_back(GAME_GENERATED_DIR);
#endif
  roots.emplace_back(engine::SourceRoot());
  return roots;
}

std::vector<std::filesystem::path> SpriteFileCandidates(const std::vector<std::filesystem::path>& roots,
                                                        const std::string& name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  if (!SafeName(name)) return out;
  std::string leaf = fs::path(name).filename().string();
  for (const fs::path& r : roots) {
    out.push_back(r / "assets" / (name + ".png"));
    out.push_back(r / "assets" / "sprites" / (leaf + ".png"));
  }
  return out;
}

std::optional<std::filesystem::path> FindSpriteFile(const std::vector<std::filesystem::path>& roots,
                                                    const std::string& name) {
  // The error_code overload does not throw: a path that cannot be checked counts as absent and the
  // search goes on.
  std::error_code ec;
  for (const auto& path : SpriteFileCandidates(roots, name)) {
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

}  // namespace render
