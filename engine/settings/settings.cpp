/*
 * Keeps one JSON tree per Settings and answers typed lookups by dotted path. Text is parsed into a
 * tree, an overlay is merged into the defaults, and the getters walk the result. Merge takes the
 * accepted types from the tree it merges into, so the defaults must come first. The getters check
 * types again, because a key the defaults lack is kept unchecked.
 */
#include "engine/settings/settings.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

using Json = nlohmann::json;

struct Settings::Impl {
  Json root = Json::object();
  // Mutable because the const getters add to it. A copied Settings also stays quiet about the
  // paths its source had warned about.
  mutable std::set<std::string, std::less<>> warned;  // paths already warned about at lookup
};

namespace {

// Walks "a.b.c" through nested objects; nullptr when any step is missing or not an object.
const Json* Find(const Json& root, std::string_view path) {
  const Json* node = &root;
  size_t start = 0;
  while (true) {
    // For "masterServer.port" the first dot is at 12, so the first part is "masterServer" and the
    // next starts at 13; with no further dot, "port" is the last part. A key that itself contains
    // a dot cannot be reached.
    size_t dot = path.find('.', start);
    std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!node->is_object()) return nullptr;
    auto it = node->find(part);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) return node;
    start = dot + 1;
  }
}

const char* TypeWord(const Json& v) {
  // Must come before is_number(), which is true for whole numbers too.
  if (v.is_number_integer()) return "a whole number";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a text";
  if (v.is_boolean()) return "true or false";
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  return "null";
}

// A value may replace a default of the same kind; any number may replace a fractional default.
bool SameKind(const Json& def, const Json& v) {
  // The parser stores 5 as unsigned and -5 as signed, so comparing type() would refuse -5 over a
  // default of 5. A 2.0 counts as fractional and is refused here.
  if (def.is_number_integer()) return v.is_number_integer();
  if (def.is_number()) return v.is_number();
  return def.type() == v.type();
}

void Merge(Json& into, const Json& over, const std::string& prefix, std::string_view origin) {
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
    auto mine = into.find(it.key());
    if (mine == into.end()) {
      log::Warning("settings: \"" + path + "\" in " + std::string(origin) +
                   " is not a known setting (kept; check the spelling)");
      // A whole subtree may land here, with one warning for its top key and none for the keys
      // inside.
      into[it.key()] = *it;
    } else if (mine->is_object() && it->is_object()) {
      // Only object over object recurses; an array replaces the default array whole.
      Merge(*mine, *it, path, origin);
    } else if (!SameKind(*mine, *it)) {
      log::Warning("settings: \"" + path + "\" in " + std::string(origin) + " is " + TypeWord(*it) +
                   " but must be " + TypeWord(*mine) + "; keeping " + mine->dump());
    } else {
      *mine = *it;
    }
  }
}

}  // namespace

Settings::Settings() : impl_(std::make_unique<Impl>()) {}
Settings::~Settings() = default;
// Copies the whole tree. The declared copy operations suppress implicit moves, so impl_ is never
// left null by a move.
Settings::Settings(const Settings& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Settings& Settings::operator=(const Settings& o) {
  if (this != &o) impl_ = std::make_unique<Impl>(*o.impl_);
  return *this;
}

Settings Settings::FromJsonText(std::string_view text, std::string_view origin) {
  Settings s;
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                            /*ignore_comments=*/true);
  // With exceptions off, a syntax error comes back as a discarded value, and the tree stays empty.
  if (parsed.is_discarded()) {
    log::Error("settings: " + std::string(origin) + " is not valid JSON; it is ignored");
  } else if (!parsed.is_object()) {
    log::Error("settings: " + std::string(origin) + " must hold a JSON object ({ ... }); it is ignored");
  } else {
    s.impl_->root = std::move(parsed);
  }
  return s;
}

Settings Settings::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail bit on text, not on in, so it passes the check below and is
  // reported as invalid JSON instead.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    log::Error("settings: cannot read \"" + file.string() + "\"; it is ignored");
    return Settings();
  }
  return FromJsonText(text.str(), "\"" + file.string() + "\"");
}

Settings Settings::Defaults() { return FromJsonText(DefaultSettingsJson(), "the built-in defaults"); }

void Settings::Overlay(const Settings& over, std::string_view origin) {
  Merge(impl_->root, over.impl_->root, "", origin);
}

Settings LoadSettings(const std::filesystem::path& configFile) {
  Settings s = Settings::Defaults();
  if (!configFile.empty()) {
    // An unreadable file yields an empty tree, and overlaying that changes nothing.
    s.Overlay(Settings::FromFile(configFile), "\"" + configFile.string() + "\"");
  }
  return s;
}

// True for a value of any type, even null, so a getter may still return its fallback.
bool Settings::Has(std::string_view path) const { return Find(impl_->root, path) != nullptr; }

namespace {

// A missing path returns the fallback silently. convert runs only on a value that accept has
// passed. The getters share the warned set, so a path misread by two of them is logged once.
template <typename T, typename Accept, typename Convert>
T Lookup(const Settings::Impl& impl, std::string_view path, T fallback, const char* want, Accept accept,
         Convert convert) {
  const Json* v = Find(impl.root, path);
  if (!v) return fallback;
  if (accept(*v)) return convert(*v);
  if (impl.warned.find(path) == impl.warned.end()) {
    impl.warned.emplace(path);
    log::Warning("settings: \"" + std::string(path) + "\" is " + TypeWord(*v) + " but must be " + want +
                 "; using the built-in value");
  }
  return fallback;
}

}  // namespace

int Settings::GetInt(std::string_view path, int fallback) const {
  return Lookup(
      *impl_, path, fallback, "a whole number",
      [](const Json& v) {
        // Unsigned values are tested first: 18446744073709551615 read as int64_t would become -1
        // and pass the range check below.
        if (v.is_number_unsigned()) return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
        if (!v.is_number_integer()) return false;
        int64_t i = v.get<int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
      },
      [](const Json& v) { return static_cast<int>(v.get<int64_t>()); });
}

float Settings::GetFloat(std::string_view path, float fallback) const {
  return Lookup(
      *impl_, path, fallback, "a number", [](const Json& v) { return v.is_number(); },
      [](const Json& v) { return v.get<float>(); });
}

bool Settings::GetBool(std::string_view path, bool fallback) const {
  return Lookup(
      *impl_, path, fallback, "true or false", [](const Json& v) { return v.is_boolean(); },
      [](const Json& v) { return v.get<bool>(); });
}

std::string Settings::GetString(std::string_view path, std::string_view fallback) const {
  // T is deduced from the fallback, so the view is turned into an owning string first.
  return Lookup(
      *impl_, path, std::string(fallback), "a text", [](const Json& v) { return v.is_string(); },
      [](const Json& v) { return v.get<std::string>(); });
}

// Keys come out sorted, not in file order, because Json keeps objects in an ordered map.
std::string Settings::ToJson() const { return impl_->root.dump(2); }

}  // namespace engine
