/*
 * Loads one language's table at a time from a JSON file and answers text lookups from it.
 * SetLanguage checks the code, reads the file and parses it through ParseTable before replacing
 * the current table; Get then reads that table and remembers which gaps it has reported. Until a
 * SetLanguage call succeeds the table is empty and Get returns markers.
 */
#include "engine/i18n/localization_package.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/source_root.h"

namespace engine::i18n {

std::string LocalizationPackage::DefaultFolder() { return std::string(engine::SourceRoot()) + "/assets/i18n"; }

LocalizationPackage::LocalizationPackage(std::string folder) : folder_(std::move(folder)) {}

LocalizationPackage& LocalizationPackage::Of(engine::World& world) {
  return engine::ServiceOf<LocalizationPackage>(world);
}

bool LocalizationPackage::SetLanguage(std::string_view code) {
  // Codes name files: only lower-case letters, so a code can never reach outside the folder.
  bool plain = !code.empty() && code.size() <= 8;
  for (char c : code) plain = plain && c >= 'a' && c <= 'z';
  if (!plain) {
    log::Error("localisation: unknown language code \"" + std::string(code) + "\"");
    return false;
  }
  std::string path = folder_ + "/" + std::string(code) + ".json";
  std::ifstream in(path);
  if (!in) {
    log::Error("localisation: no table for \"" + std::string(code) + "\" (" + path + ")");
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Parsed into a local table so that a bad file leaves both the current texts and the language
  // code as they were.
  Table table;
  if (!ParseTable(text, &table)) {
    log::Error("localisation: " + path + " is not a JSON object of key -> text");
    return false;
  }
  table_ = std::move(table);
  language_ = std::string(code);
  return true;
}

bool LocalizationPackage::ParseTable(std::string_view json, Table* table) {
  // The last argument turns exceptions off: malformed text gives a discarded value, tested on the
  // next line.
  nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  Table out;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
  }
  *table = std::move(out);
  return true;
}

bool LocalizationPackage::Has(std::string_view key) const { return table_.find(key) != table_.end(); }

std::string LocalizationPackage::Get(std::string_view key) {
  auto it = table_.find(key);
  if (it != table_.end()) return it->second;
  // The language is part of the id, so key "play" missing in both "en" and "ru" is reported once
  // for each.
  std::string id = language_ + ":" + std::string(key);
  if (reported_.insert(id).second) {
    log::Warning("localisation: no text for \"" + std::string(key) + "\" in \"" + language_ + "\"");
  }
  return "#" + std::string(key) + "#";
}

}  // namespace engine::i18n
