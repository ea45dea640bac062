/*
 * Checks quoted includes against the layering of the source tree. IncludeFaults walks engine/,
 * game/ and render/, picks the includes out of each source file line by line and asks IncludeFault
 * about each one. That function decides from the two paths alone, first by top folder and then,
 * inside game/, by the floor table. An empty answer means allowed; other answers become the reason
 * in the report.
 */
#include "tests/architecture/include_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

namespace archcheck {
namespace {

// What a game folder may include besides itself and engine/: the floors of docs/architecture.md.
// A folder missing here may include nothing of the game until it is given its floor.
const std::map<std::string, std::vector<std::string>>& Floors() {
  // The lists are not followed from one folder to the next: what a folder may include has to stand
  // in its own entry. A new low folder must therefore be added to each folder above it. net, lobby
  // and online do not list each other, so they may not include one another.
  static const std::map<std::string, std::vector<std::string>> floors = {
      {"foundation", {}},
      {"character", {"foundation"}},
      {"vehicles", {"foundation", "character"}},
      {"ui", {"foundation", "character"}},
      {"net", {"foundation", "character", "vehicles", "ui"}},
      {"lobby", {"foundation", "character", "vehicles", "ui"}},
      {"online", {"foundation", "character", "vehicles", "ui"}},
      {"missions", {"foundation", "character", "vehicles", "ui", "net", "lobby", "online"}},
      {"shop", {"foundation", "character", "vehicles", "ui", "net", "lobby", "online"}},
      {"content", {"foundation", "character", "vehicles", "ui", "net", "lobby", "online", "missions", "shop"}},
      {"boot",
       {"foundation", "character", "vehicles", "ui", "net", "lobby", "online", "missions", "shop", "content"}},
  };
  return floors;
}

// Without a slash, find gives npos and substr returns the whole text, so "x.h" yields "x.h", which
// is no folder of the tree.
std::string FirstPart(const std::string& path) { return path.substr(0, path.find('/')); }

// "game/net/manager/x.cpp" -> "net".
std::string GameFolder(const std::string& path) {
  // A file directly under game/, such as "game/a.h", has no second slash and gives an empty name.
  size_t a = path.find('/');
  size_t b = path.find('/', a + 1);
  return b == std::string::npos ? std::string() : path.substr(a + 1, b - a - 1);
}

bool IsSource(const std::filesystem::path& p) {
  const std::string e = p.extension().string();
  // extension() gives the last ending only, so a template named "x.h.in" is taken in through
  // ".in".
  return e == ".h" || e == ".cpp" || e == ".in";
}

}  // namespace

std::string IncludeFault(const std::string& file, const std::string& path) {
  static const std::vector<std::string> tree = {"engine", "game", "render", "apps", "tests", "bench", "tools"};
  const std::string from = FirstPart(file), to = FirstPart(path);
  // apps, tests, bench and tools are in the list so that including them from engine/, render/ or
  // game/ is a fault and does not pass as a library.
  if (std::find(tree.begin(), tree.end(), to) == tree.end()) return "";  // a library header
  if (from == "engine") return to == "engine" ? "" : "engine/ includes only engine/";
  if (from == "render") return to == "engine" || to == "render" ? "" : "render/ includes only engine/ and render/";
  // Files of the remaining top folders are under no rule.
  if (from != "game") return "";
  if (to == "engine") return "";
  if (to != "game") return "game/ includes only engine/ and game/";
  const std::string a = GameFolder(file), b = GameFolder(path);
  if (a == b) return "";
  auto it = Floors().find(a);
  // Tested after the same-folder case, so a folder without a floor may still include its own files
  // and engine/.
  if (it == Floors().end()) {
    return "game/" + a + " has no floor yet: give it one in docs/architecture.md and tests/architecture/include_rules.cpp";
  }
  if (std::find(it->second.begin(), it->second.end(), b) != it->second.end()) return "";
  return "game/" + a + " may not include game/" + b + " (docs/architecture.md: ask through an interface game/" + a +
         " owns, implemented above)";
}

std::vector<std::string> IncludeFaults(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const char* layer : {"engine", "game", "render"}) {
    // A tree may lack a layer, and the directory iterator would throw on a missing path.
    if (!fs::is_directory(root / layer)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / layer)) {
      // Relative paths with forward slashes on every platform: the rules split at '/', and the
      // reports start with this text.
      if (e.is_regular_file() && IsSource(e.path())) files.push_back(fs::relative(e.path(), root).generic_string());
    }
  }
  // Directory iteration has no set order; sorting makes reports repeatable and comparable.
  std::sort(files.begin(), files.end());
  // Anchored to the line start, so an include after // is passed over. Angle brackets do not
  // match; group 1 is the path between the quotes.
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> faults;
  for (const std::string& file : files) {
    std::ifstream in(root / file);
    std::string line;
    // n is stepped in the loop header, so lines skipped by continue still count.
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string why = IncludeFault(file, m[1].str());
      if (!why.empty()) faults.push_back(file + ":" + std::to_string(n) + ": includes \"" + m[1].str() + "\": " + why);
    }
  }
  return faults;
}

}  // namespace archcheck
