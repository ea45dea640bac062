// The mission table's reader: JSON text to bounded settings and a list of what was not read.
#include "game/missions/mission_table.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/source_root.h"

namespace game {

namespace {

using nlohmann::json;

constexpr float kMaxSeconds = 3600;
constexpr int kMaxMoney = 1000000;
constexpr int kMaxCount = 1000;
constexpr int kMaxHealth = 1000000;

// Holds references only, so the parsed root and the error list must both outlive it. Each read
// leaves `out` at its default unless the value passes every check, which lets Report print `out`
// as the default in use.
struct Reader {
  const json& root;
  std::vector<std::string>& errors;

  const json* Section(const char* name) {
    if (!root.is_object()) return nullptr;
    auto it = root.find(name);
    if (it == root.end() || !it->is_object()) {
      errors.push_back(std::string("missions: section \"") + name + "\" is missing or not an object; its defaults are used");
      return nullptr;
    }
    // Points into root, so it is good only while root lives unchanged.
    return &*it;
  }
  void Seconds(const json* s, const char* section, const char* field, float& out, float lo) {
    // Section has already reported a missing section, so its fields add no lines of their own.
    if (!s) return;
    auto it = s->find(field);
    // The order of the tests matters: the end check guards the iterator, and the type check comes
    // before get, which throws on a value of another type. Whole numbers pass as well as
    // fractions.
    const bool ok = it != s->end() && it->is_number() && std::isfinite(it->get<double>()) &&
                    it->get<double>() >= lo && it->get<double>() <= kMaxSeconds;
    if (ok) {
      out = it->get<float>();
    } else {
      Report(section, field, it != s->end(), std::to_string(lo) + ".." + std::to_string(kMaxSeconds), out);
    }
  }
  void Int(const json* s, const char* section, const char* field, int& out, int lo, int hi) {
    if (!s) return;
    auto it = s->find(field);
    // Only JSON integers pass, so 3.0 is refused where 3 is read. The bounds are compared in 64
    // bits before the cast to int: 5000000000 is reported as out of range instead of being cut
    // down to some smaller number that might pass.
    const bool ok = it != s->end() && it->is_number_integer() && it->get<int64_t>() >= lo && it->get<int64_t>() <= hi;
    if (ok) {
      out = int(it->get<int64_t>());
    } else {
      Report(section, field, it != s->end(), std::to_string(lo) + ".." + std::to_string(hi), out);
    }
  }
  // An AddTime of 5000 gives: missions: "parcels.AddTime" must be a number in
  // 0.000000..3600.000000; the default 10 is used. A value of the wrong type gets the same wording
  // as one out of range.
  template <class T>
  void Report(const char* section, const char* field, bool present, const std::string& range, T fallback) {
    std::ostringstream line;
    line << "missions: \"" << section << "." << field << "\" "
         << (present ? "must be a number in " + range : std::string("is missing")) << "; the default " << fallback
         << " is used";
    errors.push_back(line.str());
  }
};

}  // namespace

MissionTable ParseMissionTable(std::string_view text) {
  MissionTable t;
  // The false turns exceptions off, so malformed text comes back as a discarded value for the next
  // test to catch instead of throwing out of the loader.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    t.errors.push_back("missions: the table is not a JSON object; every default is used");
    return t;
  }
  Reader r{root, t.errors};
  const json* p = r.Section("parcels");
  r.Seconds(p, "parcels", "StartTime", t.parcels.StartTime, 1);
  r.Seconds(p, "parcels", "AddTime", t.parcels.AddTime, 0);
  r.Int(p, "parcels", "AddMoney", t.parcels.AddMoney, 0, kMaxMoney);
  r.Int(p, "parcels", "MustCollectedBox", t.parcels.MustCollectedBox, 1, kMaxCount);
  const json* q = r.Section("point");
  r.Seconds(q, "point", "StartTime", t.point.StartTime, 1);
  r.Int(q, "point", "AddMoney", t.point.AddMoney, 0, kMaxMoney);
  const json* g = r.Section("gang");
  r.Int(g, "gang", "MustEnemy", t.gang.MustEnemy, 1, kMaxCount);
  r.Seconds(g, "gang", "TimeSearchEnemy", t.gang.TimeSearchEnemy, 1);
  r.Seconds(g, "gang", "TimeDestroyTask", t.gang.TimeDestroyTask, 1);
  const json* c = r.Section("training");
  r.Int(c, "training", "HPDummy", t.training.HPDummy, 1, kMaxHealth);
  const json* f = r.Section("fight");
  r.Int(f, "fight", "HPEnemy", t.fight.HPEnemy, 1, kMaxHealth);
  return t;
}

MissionTable LoadMissionTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Returns here so that an unreadable file is reported by its path and not as an empty text that
  // fails to parse.
  if (!in) {
    MissionTable t;
    t.errors.push_back("missions: cannot read " + path + "; every default is used");
    return t;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseMissionTable(text.str());
}

std::string GameMissionTablePath() { return std::string(engine::SourceRoot()) + "/assets/missions.json"; }

}  // namespace game
