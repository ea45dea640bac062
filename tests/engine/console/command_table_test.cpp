/*
 * A console line is cut into a lower-case command word, a list of arguments and the untouched
 * rest, then handed to the handler registered under that word. The tests take the parser first,
 * with its limits on length and bytes, then the bounded number parser, and last the table. The
 * table parses the line itself, checks the argument count before it calls a handler, and returns
 * errors as a result with ok set to false.
 */
#include "engine/console/command_table.h"

#include <gtest/gtest.h>

namespace engine::console {
namespace {

// `args` is split at blanks and tabs, while `rest` loses only its outer blanks. "say  hello
// world" gives two arguments, but its rest keeps the three spaces between the words.
TEST(CommandLineParse, SplitsTheWordAndKeepsTheRest) {
  struct Case {
    const char* line;
    const char* name;
    std::vector<std::string> args;
    const char* rest;
  };
  const Case cases[] = {
      {"status", "status", {}, ""},
      {"  KICK\tRed Baron  ", "kick", {"Red", "Baron"}, "Red Baron"},
      {"say  hello   world", "say", {"hello", "world"}, "hello   world"},
      {"ban 10.0.0.1 30", "ban", {"10.0.0.1", "30"}, "10.0.0.1 30"},
      {"say Привет", "say", {"Привет"}, "Привет"},
  };
  for (const Case& c : cases) {
    CommandLine out;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.line, out, error)) << c.line << ": " << error;
    EXPECT_EQ(out.name, c.name) << c.line;
    EXPECT_EQ(out.args, c.args) << c.line;
    EXPECT_EQ(out.rest, c.rest) << c.line;
  }
}

TEST(CommandLineParse, RefusesEmptyOverlongAndControlBytes) {
  struct Case {
    // A std::string rather than a char pointer, because one case holds a zero byte. That case
    // gives its length, 7, since the text would otherwise end at the zero.
    std::string line;
    const char* says;
  };
  const Case cases[] = {
      {"", "empty command"},
      {" \t ", "empty command"},
      {std::string(kMaxCommandBytes + 1, 'a'), "command too long"},
      {"say a\nquit", "control characters"},
      {"say \x1b[2J", "control characters"},
      {std::string("say a\0b", 7), "control characters"},
      {"say \x7f", "control characters"},
  };
  for (const Case& c : cases) {
    CommandLine out;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.line, out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  CommandLine out;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(std::string(kMaxCommandBytes, 'a'), out, error)) << "the limit itself is allowed";
}

// Both bounds are allowed and the whole text must be the number: a sign, a blank or a trailing
// letter is refused. Twenty nines do not fit in a long long and must fail rather than wrap.
TEST(CommandLineParse, BoundedNumbers) {
  long long v = 0;
  EXPECT_TRUE(ParseBoundedInt("50", 1, 50, v));
  EXPECT_EQ(v, 50);
  for (const char* bad : {"", "0", "51", "-1", "5x", " 5", "+5", "99999999999999999999", "1e3"}) {
    EXPECT_FALSE(ParseBoundedInt(bad, 1, 50, v)) << bad;
  }
}

// The two numbers given to Add are the least and the most arguments, with -1 for no upper limit.
// "kick" alone has too few and "quit now" one too many, so both get the usage line.
TEST(CommandTable, DispatchesChecksArgumentCountsAndListsHelp) {
  CommandTable t;
  std::string seen;
  t.Add("kick", "NAME|ID", "removes a player", 1, -1, [&](const CommandLine& c) {
    // The handler uses `rest`, so a name of two words arrives whole.
    seen = c.rest;
    return Ok("kicked " + c.rest);
  });
  t.Add("quit", "", "stops", 0, 0, [](const CommandLine&) { return Ok("bye"); });

  CommandResult r = t.Execute("Kick Red Baron");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "kicked Red Baron");
  EXPECT_EQ(seen, "Red Baron");

  struct Case {
    const char* line;
    const char* says;
  };
  for (const Case& c : {Case{"kick", "usage: kick NAME|ID"}, Case{"quit now", "usage: quit"},
                        Case{"launch", "unknown command \"launch\""}, Case{"", "empty command"}}) {
    CommandResult bad = t.Execute(c.line);
    EXPECT_FALSE(bad.ok) << c.line;
    EXPECT_NE(bad.text.find(c.says), std::string::npos) << c.line << ": " << bad.text;
  }
  // The test never added "help"; the table provides it and lists it among the others.
  CommandResult help = t.Execute("help");
  EXPECT_TRUE(help.ok);
  for (const char* shown : {"help", "kick NAME|ID", "removes a player", "quit"}) {
    EXPECT_NE(help.text.find(shown), std::string::npos) << help.text;
  }
  // An unknown word is cut before it is echoed.
  CommandResult longName = t.Execute(std::string(400, 'z'));
  EXPECT_LT(longName.text.size(), 100u);
}

}  // namespace
}  // namespace engine::console
