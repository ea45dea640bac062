/*
 * Turns the JSON weapon list into WeaponSpec records and refuses the whole text at the first entry
 * that breaks a rule. ParseWeaponCatalogue walks the entries in file order, uses one Reader per
 * entry for checked field access, and derives each weapon's number from the name tables of
 * weapon_types. GameWeaponCatalogue feeds it the file on first use and keeps the result for the
 * life of the process, so an edited file takes effect only after a restart.
 */
#include "game/foundation/weapon_catalogue.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/foundation/weapon_types.h"
#include "engine/core/source_root.h"

namespace game {

namespace {

using nlohmann::json;

// Holds the entry by reference, so a Reader must not outlive the parsed document. A failed read
// returns false and leaves its output untouched.
struct Reader {
  const json& entry;
  std::string where;
  std::string error;

  // Keeps the first message only, and returns false so that a check can report and fail in one
  // statement.
  bool Fail(const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }
  bool Int(const char* key, int& out, int lo, int hi) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return Fail(std::string("\"") + key + "\" must be an integer");
    // Fetched as 64 bits so that a value such as 3000000000 meets the range test whole instead of
    // being cut to an int first.
    const long long v = it->get<long long>();
    if (v < lo || v > hi) return Fail(std::string("\"") + key + "\" out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int>(v);
    return true;
  }
  // An absent optional field counts as success and leaves the default of WeaponSpec in place; one
  // that is present must still pass the checks.
  bool Float(const char* key, float& out, float lo, float hi, bool required = true) {
    auto it = entry.find(key);
    if (it == entry.end()) return required ? Fail(std::string("\"") + key + "\" is missing") : true;
    if (!it->is_number()) return Fail(std::string("\"") + key + "\" must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) return Fail(std::string("\"") + key + "\" out of range");
    out = static_cast<float>(v);
    return true;
  }
  bool Text(const char* key, std::string& out, bool required = true) {
    auto it = entry.find(key);
    if (it == entry.end()) return required ? Fail(std::string("\"") + key + "\" is missing") : true;
    if (!it->is_string()) return Fail(std::string("\"") + key + "\" must be a text");
    out = it->get<std::string>();
    return true;
  }
};

}  // namespace

std::optional<std::vector<WeaponSpec>> ParseWeaponCatalogue(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<std::vector<WeaponSpec>> {
    if (error) *error = "weapon catalogue: " + what;
    return std::nullopt;
  };
  // With exceptions off, a syntax error comes back as a discarded value, which the next line turns
  // into a normal failure.
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object() || !doc.contains("weapons") || !doc["weapons"].is_array()) {
    return fail("expected an object with a \"weapons\" array");
  }
  std::vector<WeaponSpec> out;
  // Highest number accepted so far for each type. Every type counts on its own, so entries of
  // different types may be mixed in the file.
  int lastNumber[kWeaponTypeCount] = {0, 0, 0, 0, 0};
  const json& list = doc["weapons"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    Reader r{e, "entry " + std::to_string(i), {}};
    if (!e.is_object()) return fail(r.where + ": not an object");
    WeaponSpec w;
    std::string typeName;
    if (!r.Text("type", typeName) || !r.Text("name", w.name)) return fail(r.error);
    r.where += " (" + w.name + ")";
    w.type = WeaponTypeFromName(typeName);
    if (w.type < 0) return fail(r.where + ": unknown type \"" + typeName + "\"");
    // The position in the type's name table becomes the number: "MP5" among the TommyGun names
    // gives 3. The search starts at 1, so "None" finds nothing and is refused with number still 0.
    for (int n = 1; n <= WeaponCountOfType(w.type); ++n) {
      if (WeaponMemberName(w.type, n) == w.name) w.number = n;
    }
    if (w.number == 0) return fail(r.where + ": no such weapon among the " + typeName + " weapons");
    // Number 10 of type 0 would share the selection value 10 with number 0 of type 1.
    if (w.number > 9) return fail(r.where + ": at most 9 weapons per type");
    // After Glock17 (1) the next Pistol must be Colt_1911 (2); a repeated or skipped member fails
    // here. Members left out at the end of a type are not reported.
    if (w.number != lastNumber[w.type] + 1) {
      return fail(r.where + ": expected number " + std::to_string(lastNumber[w.type] + 1) + " of " + typeName +
                  " next (entries of a type follow the enumeration without gaps)");
    }
    lastNumber[w.type] = w.number;
    // The chain stops at the first bad field, so r.error describes that one. Only "length" may be
    // absent.
    bool ok = r.Int("price", w.price, 0, 100000000) && r.Int("damage", w.damage, 0, 100000) &&
              r.Float("fire_rate", w.fire_rate, 0.01f, 60) && r.Float("time_reload", w.time_reload, 0, 60) &&
              r.Int("rounds_store", w.rounds_store, 1, 10000) &&
              r.Int("max_rounds_total", w.max_rounds_total, 0, 1000000) && r.Float("scatter", w.scatter, 0, 1) &&
              r.Int("amount_rays", w.amount_rays, 1, 32) && r.Text("icon", w.icon) &&
              r.Text("sound_fire", w.sound_fire) && r.Text("sound_reload", w.sound_reload) &&
              r.Float("length", w.length, 0.05f, 3, false);
    if (!ok) return fail(r.error);
    if (auto it = e.find("two_handed"); it != e.end()) {
      if (!it->is_boolean()) return fail(r.where + ": \"two_handed\" must be true or false");
      w.two_handed = it->get<bool>();
    }
    if (auto it = e.find("color"); it != e.end()) {
      if (!it->is_array() || it->size() != 3) return fail(r.where + ": \"color\" must be [r, g, b]");
      for (int c = 0; c < 3; ++c) {
        const json& v = (*it)[static_cast<size_t>(c)];
        if (!v.is_number()) return fail(r.where + ": \"color\" must be [r, g, b]");
        // Channels go through Clamp01 instead of failing on a range, unlike the numeric fields
        // above.
        w.color[c] = engine::Clamp01(v.get<float>());
      }
    }
    out.push_back(std::move(w));
  }
  return out;
}

std::string GameWeaponCataloguePath() { return std::string(engine::SourceRoot()) + "/assets/weapons.json"; }

const std::vector<WeaponSpec>& GameWeaponCatalogue() {
  // A failure is kept as well: the empty list stays, and the error is logged once, not on every
  // call.
  static const std::vector<WeaponSpec> catalogue = [] {
    const std::string path = GameWeaponCataloguePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      engine::log::Error("weapon catalogue: cannot read " + path + "; no weapons available");
      return std::vector<WeaponSpec>{};
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = ParseWeaponCatalogue(text.str(), &error);
    if (!parsed) {
      engine::log::Error(error + " (" + path + "); no weapons available");
      return std::vector<WeaponSpec>{};
    }
    return *parsed;
  }();
  return catalogue;
}

}  // namespace game
