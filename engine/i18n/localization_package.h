#pragma once
// The localisation package: the current language by code ("en", "ru") and a text by key, from the
// tables assets/i18n/<code>.json (one flat JSON object of key -> text each).
//
// A key missing from the current table returns the visible marker "#key#" and is logged once per
// key and language, so a gap in a table shows on screen and in the log instead of an empty label.
// An unknown language code keeps the current language and logs an error.
//
// Each World has its own package (Of), so two worlds in one process may speak different
// languages; a package made on its own (tests, tools) belongs to nobody.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace engine::i18n {

class LocalizationPackage : public engine::System {
 public:
  // The folder holding <code>.json; by default the source tree's assets/i18n.
  explicit LocalizationPackage(std::string folder = DefaultFolder());
  static std::string DefaultFolder();

  // Loads the table of a code; false (logged) for an unknown code or a bad file.
  bool SetLanguage(std::string_view code);
  const std::string& language() const { return language_; }
  std::string Get(std::string_view key);
  bool Has(std::string_view key) const;
  const std::map<std::string, std::string, std::less<>>& table() const { return table_; }

  // The package of a world (made with the default folder on first use).
  static LocalizationPackage& Of(engine::World& world);

  // Reads one table's text: a JSON object of key -> text; entries whose value is not a text are
  // skipped. False (and *table untouched) for anything that is not such an object.
  using Table = std::map<std::string, std::string, std::less<>>;
  static bool ParseTable(std::string_view json, Table* table);

 private:
  std::string folder_;
  std::string language_;
  std::map<std::string, std::string, std::less<>> table_;
  std::set<std::string> reported_;
};

}  // namespace engine::i18n
