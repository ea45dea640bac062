/*
 * Stores templates and assets in two ordered maps and lists a folder by scanning both for a shared
 * path prefix.
 */
#include "engine/core/resources.h"

#include <algorithm>

namespace engine {

void Resources::RegisterTemplate(std::string path, Factory factory) {
  templates_[std::move(path)] = std::move(factory);
}

bool Resources::HasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

const Resources::Factory* Resources::GetTemplate(std::string_view path) const {
  auto it = templates_.find(path);
  return it == templates_.end() ? nullptr : &it->second;
}

void Resources::RegisterAsset(std::string path, std::any value) { assets_[std::move(path)] = std::move(value); }

bool Resources::HasAsset(std::string_view path) const { return assets_.find(path) != assets_.end(); }

std::vector<std::string> Resources::List(std::string_view folder) const {
  std::string prefix(folder);
  // The slash keeps "Pref" from matching "PrefWeapons/weapon_2_1"; an empty folder lists the paths
  // without any slash.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::vector<std::string> out;
  auto collect = [&](const auto& map) {
    for (auto it = map.lower_bound(prefix); it != map.end(); ++it) {
      const std::string& k = it->first;
      // Keys are sorted, so the first one without the prefix ends the matches.
      if (k.compare(0, prefix.size(), prefix) != 0) break;
      if (k.find('/', prefix.size()) == std::string::npos) out.push_back(k);
    }
  };
  collect(templates_);
  collect(assets_);
  std::sort(out.begin(), out.end());
  // A path registered as both template and asset is listed once; unique needs the sort to make
  // duplicates adjacent.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace engine
