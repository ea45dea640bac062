#pragma once
// Resources: templates and assets registered under resource paths ("PrefWeapons/weapon_2_1",
// "Sound/SndNoBullet"). A template is a factory that builds a fresh object tree, so every
// instantiation is an independent copy. Assets are shared read-only values of any type.
// Folder listing is in name order (byte-wise), as the shop and the test panel expect.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class GameObject;

class Resources {
 public:
  using Factory = std::function<GameObject*(World&)>;

  void RegisterTemplate(std::string path, Factory factory);
  bool HasTemplate(std::string_view path) const;
  const Factory* GetTemplate(std::string_view path) const;

  void RegisterAsset(std::string path, std::any value);
  bool HasAsset(std::string_view path) const;
  template <class T>
  const T* GetAsset(std::string_view path) const {
    auto it = assets_.find(std::string(path));
    if (it == assets_.end()) return nullptr;
    return std::any_cast<T>(&it->second);
  }

  // Full paths of the templates and assets directly inside a folder ("PrefWeapons"), sorted by name.
  std::vector<std::string> List(std::string_view folder) const;

 private:
  std::map<std::string, Factory, std::less<>> templates_;
  std::map<std::string, std::any, std::less<>> assets_;
};

}  // namespace engine
