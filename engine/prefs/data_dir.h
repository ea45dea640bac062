#pragma once
// Where the saved preferences live when the program is not given --data-dir: the per-user data
// directory of the XDG base directory rules, "opencity" under $XDG_DATA_HOME (when it is set to
// an absolute path), else ~/.local/share/opencity, else "opencity-data" in the working directory
// when there is no home at all (a bare service account).
#include <filesystem>
#include <string_view>

namespace engine {

std::filesystem::path DefaultDataDir();
// The same rule with the environment passed in (nullptr = unset), for tests.
std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home);

}  // namespace engine

namespace engine {

// The data directory of a run: --data-dir when given, else the "prefs.dataDir" setting when it is
// not empty, else DefaultDataDir().
std::filesystem::path ChooseDataDir(std::string_view fromFlag, std::string_view fromSettings);

}  // namespace engine
