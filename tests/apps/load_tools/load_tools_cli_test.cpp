// The load tools' command lines (the soak script's too): --help prints the usage and exits 0, a bad number or an unknown
// option stops the tool with code 2 and a line naming the option, before any load is started.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs each row of a table as its own test: the tool is started through the shell with its output
// sent to a log file, then the exit code and a fragment of the text are compared with the row. The
// label serves twice, as the test's name and as part of the log's name, so it must be unique and
// made of characters that GoogleTest accepts in names.
struct Case {
  const char* label;
  const char* tool;
  const char* args;
  int code;
  const char* says;
};

// A name that matches none of the three comparisons gets the web service load tool. The soak tool
// is a script, so it is handed to bash and needs no execute permission.
std::string ToolPath(const std::string& tool) {
  if (tool == "server_load") return SERVER_LOAD_BIN;
  if (tool == "lobby-load") return LOBBY_LOAD_BIN;
  if (tool == "soak_rss") return std::string("bash ") + SOAK_RSS_SCRIPT;
  return WEB_SERVICE_LOAD_BIN;
}

// The fixture holds no state; it exists only to carry a Case to the test body.
class LoadToolCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(LoadToolCommandLine, AnswersWithoutStartingALoad) {
  const Case& c = GetParam();
  std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("load-cli-" + std::to_string(::getpid()) + "-" + c.label + ".log");
  // The shell parses the arguments, so quotes inside a row work: ' 5' in ServerSpaced reaches the
  // tool as one argument with a leading space.
  std::string cmd = ToolPath(c.tool) + " " + c.args + " >" + log.string() + " 2>&1";
  int st = std::system(cmd.c_str());
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  // The log is removed before the checks because a failing ASSERT leaves the function at once; the
  // text is already in memory for the messages.
  std::filesystem::remove(log);
  // WEXITSTATUS has a meaning only after a normal exit, so this must hold before the code is
  // compared.
  ASSERT_TRUE(WIFEXITED(st)) << text.str();
  EXPECT_EQ(WEXITSTATUS(st), c.code) << text.str();
  EXPECT_NE(text.str().find(c.says), std::string::npos) << text.str();
}

// Rows expecting 2 are refusals of a tool's own options. SoakBadLoad expects 1 instead: its
// --clients 0 stands after the "--" and is refused by the load tool that the script starts. The
// closing lambda turns the label into the last part of the test name, so a failure shows as
// ServerHelp rather than as an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadToolCommandLine,
    ::testing::Values(
        Case{"ServerHelp", "server_load", "--help", 0, "--clients N"},
        Case{"ServerWord", "server_load", "--clients many", 2, "--clients needs a whole number"},
        Case{"ServerNegative", "server_load", "--seconds -5", 2, "--seconds needs a number"},
        Case{"ServerUnknown", "server_load", "--bots 3", 2, "usage: server_load"},
        Case{"ServerHexadecimal", "server_load", "--seconds 0x10", 2, "--seconds needs a number"},
        Case{"ServerSpaced", "server_load", "--clients ' 5'", 2, "--clients needs a whole number"},
        Case{"ServerCpusWord", "server_load", "--server-cpus two", 2, "--server-cpus needs a list of cores"},
        Case{"ServerCpusBackwards", "server_load", "--client-cpus 9-3", 2, "a range runs upwards"},
        Case{"ServerCpusEmptyPart", "server_load", "--server-cpus 2,,3", 2, "--server-cpus needs a list of cores"},
        Case{"ServerCpusBeyondMachine", "server_load", "--server-cpus 1000", 2, "this machine has cores 0 to"},
        Case{"ServerCpusBeyondSet", "server_load", "--client-cpus 0-99999", 2, "a core is a whole number below"},
        Case{"LobbyHelp", "lobby-load", "--help", 0, "--hosts N"},
        Case{"LobbyWord", "lobby-load", "--clients lots", 2, "--clients needs a whole number"},
        Case{"LobbyFraction", "lobby-load", "--threads 2.5", 2, "--threads needs a whole number"},
        Case{"LobbyOutOfRange", "lobby-load", "--hosts 5000", 2, "--hosts needs a whole number from 0 to 499"},
        Case{"LobbyNoValue", "lobby-load", "--seconds", 2, "usage: lobby-load"},
        Case{"WebHelp", "web-service-load", "--help", 0, "--plain"},
        Case{"WebWord", "web-service-load", "--clients x", 2, "--clients needs a whole number"},
        Case{"WebZeroSeconds", "web-service-load", "--seconds 0", 2, "--seconds needs a number from 1"},
        Case{"WebHexadecimal", "web-service-load", "--clients 0x8", 2, "--clients needs a whole number"},
        Case{"SoakHelp", "soak_rss", "--help", 0, "--every S"},
        Case{"SoakWord", "soak_rss", "--every often", 2, "--every needs a number of seconds above 0"},
        Case{"SoakNegativeWarmUp", "soak_rss", "--warm -5", 2, "--warm needs a number of seconds from 0"},
        Case{"SoakNoValue", "soak_rss", "--out", 2, "--out needs a value"},
        // A bad number for the load tool itself: its message comes through, and no server ran.
        Case{"SoakBadLoad", "soak_rss", "--every 1 -- --clients 0", 1, "--clients needs a whole number"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
