#pragma once
// CommandTable: an operator's console commands, one line each. The line is parsed into a command
// word and its arguments; the word picks the entry, whose handler runs on the caller's thread
// (the frame loop's: handlers touch game state). Each program fills the table with its own
// commands; `help` is always there and lists them.
//
// Contract:
// - A line is at most kMaxCommandBytes bytes; a longer one, an empty one, or one holding control
//   bytes (anything below 0x20 but tab, and 0x7f) is refused with an error and runs nothing.
// - Words are split at spaces and tabs. The command word is case-insensitive; `rest` is the text
//   after it with the surrounding blanks taken off (a chat line, a player name with spaces).
// - A command given fewer than its minArgs or more than its maxArgs words (maxArgs < 0: any
//   number) is answered with its usage and not run.
// - The result's text is one or more lines; the first says what happened.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::console {

inline constexpr size_t kMaxCommandBytes = 512;

struct CommandLine {
  std::string name;               // lower-case command word
  std::vector<std::string> args;  // the words after it
  std::string rest;               // the text after the command word, trimmed
};

struct CommandResult {
  bool ok = true;
  std::string text;
};

inline CommandResult Ok(std::string text) { return {true, std::move(text)}; }
inline CommandResult Failed(std::string text) { return {false, std::move(text)}; }

// False with `error` saying why for a line the contract refuses.
bool ParseCommandLine(std::string_view line, CommandLine& out, std::string& error);
// A whole decimal number in [min, max], nothing else around it.
bool ParseBoundedInt(std::string_view text, long long min, long long max, long long& out);

using CommandHandler = std::function<CommandResult(const CommandLine&)>;

class CommandTable {
 public:
  CommandTable();
  // `usage` is the argument part ("NAME|ID"), `summary` one line for help.
  void Add(std::string name, std::string usage, std::string summary, int minArgs, int maxArgs,
           CommandHandler handler);
  CommandResult Execute(std::string_view line) const;
  std::string Help() const;
  bool Has(std::string_view name) const;

 private:
  struct Entry {
    std::string name, usage, summary;
    int minArgs = 0, maxArgs = 0;
    CommandHandler handler;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine::console
