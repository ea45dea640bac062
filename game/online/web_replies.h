#pragma once
// The web service's replies as the game reads them. Pure functions, no state: the clients and the
// fuzz target share them.
//
// Server list ("getServersOnline"): rows separated by "~", fields by "|": name, address, port,
// players online, build version; fields after the fifth are ignored. A row whose name is empty
// makes no entry (the empty piece after a trailing "~" among them). The first row with fewer than
// five fields, or whose port or count is not a decimal integer, ends the list there: the rows
// before it stand. A port outside 1-65535 or a count outside 0-1000000 counts as not a number.
// At most `maxRows` rows are read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct WebServerRow {
  std::string name;
  std::string address;
  int port = 0;
  int players = 0;
  std::string version;
};

std::vector<WebServerRow> ParseServerList(std::string_view reply, size_t maxRows = 500);

// A whole decimal integer: an optional "-" and 1 to 9 digits, nothing else (no spaces). nullopt
// otherwise.
std::optional<int> ParseDecimal(std::string_view text);

// A version with every "." removed is a decimal integer (the menu's tap needs one).
bool VersionIsNumeric(std::string_view version);

// A store identifier the banner may open: [A-Za-z0-9._]+, at most 100 characters.
bool ValidStoreIdentifier(std::string_view id);

// "dd.MM.yy" of a local date.
std::string ShortDate(int year, int month, int day);

}  // namespace game
