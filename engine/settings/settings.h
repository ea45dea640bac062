#pragma once
// Settings: what the editor would set on components and assets that the programs read at start
// (addresses of the outside services, where the saved data lives, ...), as one JSON tree.
//
// Contract:
// - The defaults are assets/settings.json, built into the program, so a binary run from anywhere
//   has them. LoadSettings overlays a --config file on them: objects merge key by key, any other
//   value replaces the default. A key the defaults do not have is kept and warned about (a typo is
//   the usual cause); a value whose JSON type differs from the default's (a text where a number
//   belongs, 1.5 where a whole number belongs) is refused with a warning and the default stays.
// - A file that cannot be read or is not a JSON object logs an error and adds nothing: the run
//   goes on with the defaults. Comments (// and /* */) are allowed in a --config file.
// - Lookups take a dotted path ("masterServer.port") and a fallback that is returned when the path
//   is missing or holds another type (with one warning per path). Never throws.
// - Copies are cheap to read and independent; main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  Settings();  // empty: every lookup returns its fallback
  ~Settings();
  Settings(const Settings&);
  Settings& operator=(const Settings&);

  // The built-in defaults (assets/settings.json at build time).
  static Settings Defaults();
  // `origin` names the source in log lines (a file path, "built-in defaults").
  static Settings FromJsonText(std::string_view text, std::string_view origin);
  static Settings FromFile(const std::filesystem::path& file);

  // Lays `over` on top of this; see the merge rules above. `origin` names `over` in warnings.
  void Overlay(const Settings& over, std::string_view origin = "the overlay");

  bool Has(std::string_view path) const;
  int GetInt(std::string_view path, int fallback) const;
  float GetFloat(std::string_view path, float fallback) const;
  bool GetBool(std::string_view path, bool fallback) const;
  std::string GetString(std::string_view path, std::string_view fallback) const;

  // The whole tree as indented JSON (for --help output and dumps).
  std::string ToJson() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The settings of a run: the defaults, with `configFile` laid over them when it is not empty.
Settings LoadSettings(const std::filesystem::path& configFile);

// The text of assets/settings.json as it was at build time.
std::string_view DefaultSettingsJson();

}  // namespace engine
