#pragma once
// Where a UI sprite's picture file is, without any GL: shared by the window's texture cache and by
// the test that every sprite the game names has a picture. A sprite "Sprites/IconPistol" is looked
// for as assets/Sprites/IconPistol.png, then assets/sprites/IconPistol.png, under each root in
// turn. Names with ".." or an absolute path are refused (a sprite name never leaves the assets).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace render {

// The working directory, the build's generated pictures (the SVG sources rendered at build
// time), then the source tree.
std::vector<std::filesystem::path> DefaultSpriteRoots();

// The first existing file for `name` under `roots`, in search order.
std::optional<std::filesystem::path> FindSpriteFile(const std::vector<std::filesystem::path>& roots,
                                                    const std::string& name);
// Every path looked at for `name`, in order (empty for a refused name).
std::vector<std::filesystem::path> SpriteFileCandidates(const std::vector<std::filesystem::path>& roots,
                                                        const std::string& name);

}  // namespace render
