/*
 * Turns one console line into a call of the matching handler. Execute parses the line, looks the
 * lower-case command word up in entries_, checks the argument count and returns the handler's
 * result; a failure on the way becomes a Failed result and no handler runs. The entries keep the
 * order in which they were added, which is also the order Help prints.
 */
#include "engine/console/command_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine::console {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ParseCommandLine(std::string_view line, CommandLine& out, std::string& error) {
  out = CommandLine{};
  if (line.size() > kMaxCommandBytes) {
    error = "command too long (at most " + std::to_string(kMaxCommandBytes) + " bytes)";
    return false;
  }
  for (char c : line) {
    auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      error = "control characters are not allowed in a command";
      return false;
    }
  }
  std::string_view s = Trim(line);
  if (s.empty()) {
    error = "empty command (help lists the commands)";
    return false;
  }
  size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  for (char c : s.substr(0, end)) out.name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = Trim(s.substr(end));
  out.rest = std::string(rest);
  while (!rest.empty()) {
    size_t w = 0;
    while (w < rest.size() && !IsBlank(rest[w])) ++w;
    out.args.emplace_back(rest.substr(0, w));
    rest = Trim(rest.substr(w));
  }
  return true;
}

bool ParseBoundedInt(std::string_view text, long long min, long long max, long long& out) {
  // The largest long long has 19 digits. A 19-digit number can still overflow, which from_chars
  // reports through ec; the ptr check refuses trailing text such as "5m". On failure out is left
  // unchanged.
  if (text.empty() || text.size() > 19) return false;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max) return false;
  out = v;
  return true;
}

CommandTable::CommandTable() {
  Add("help", "", "lists the commands", 0, 0, [this](const CommandLine&) { return Ok(Help()); });
}

void CommandTable::Add(std::string name, std::string usage, std::string summary, int minArgs, int maxArgs,
                       CommandHandler handler) {
  // Adding a name again replaces its entry in place, so a program can override a command, help
  // included, without moving it in the list.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
  Entry e{std::move(name), std::move(usage), std::move(summary), minArgs, maxArgs, std::move(handler)};
  if (it != entries_.end()) {
    *it = std::move(e);
  } else {
    entries_.push_back(std::move(e));
  }
}

bool CommandTable::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

CommandResult CommandTable::Execute(std::string_view line) const {
  CommandLine cmd;
  std::string error;
  if (!ParseCommandLine(line, cmd, error)) return Failed(error);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == cmd.name; });
  if (it == entries_.end()) {
    // The word can be nearly as long as the whole line, so the answer repeats at most 32 bytes of
    // it.
    std::string shown = cmd.name.size() > 32 ? cmd.name.substr(0, 32) + "..." : cmd.name;
    return Failed("unknown command \"" + shown + "\" (help lists the commands)");
  }
  const int n = static_cast<int>(cmd.args.size());
  if (n < it->minArgs || (it->maxArgs >= 0 && n > it->maxArgs)) {
    return Failed("usage: " + it->name + (it->usage.empty() ? "" : " " + it->usage));
  }
  return it->handler(cmd);
}

std::string CommandTable::Help() const {
  std::string out = "commands:";
  for (const Entry& e : entries_) {
    std::string head = e.name + (e.usage.empty() ? "" : " " + e.usage);
    // Pads short heads to 26 characters so the summaries line up; a longer head pushes its own
    // summary to the right.
    if (head.size() < 26) head.resize(26, ' ');
    out += "\n  " + head + " " + e.summary;
  }
  return out;
}

}  // namespace engine::console
