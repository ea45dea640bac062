/*
 * Picks the directory for saved data from the first usable source and only builds the path;
 * nothing here creates the directory or checks that it exists.
 */
#include "engine/prefs/data_dir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "opencity";
  if (home && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share" / "opencity";
  return std::filesystem::path("opencity-data");
}

std::filesystem::path DefaultDataDir() {
  return DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace engine

namespace engine {

// An explicit choice is taken as written: "data" stays relative to the working directory and gets
// no "opencity" folder appended.
std::filesystem::path ChooseDataDir(std::string_view fromFlag, std::string_view fromSettings) {
  if (!fromFlag.empty()) return std::filesystem::path(fromFlag);
  if (!fromSettings.empty()) return std::filesystem::path(fromSettings);
  return DefaultDataDir();
}

}  // namespace engine
