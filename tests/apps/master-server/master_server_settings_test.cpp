// The master-server program's settings and its terminal hygiene.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "apps/master-server/settings.h"
#include "apps/master-server/terminal_view.h"
#include "game/lobby/network_master_server.h"

namespace app {
namespace {

// Exercises the settings functions and the terminal filter in-process, without starting a server.
// ParseSettings builds settings from command-line words, while ApplySettingsJson lays a JSON text
// over a struct the caller already has, so keys that are absent keep their earlier values. Both
// report refusal through their result and an error string, and the JSON cases search that string
// for the name of the offending setting.
TEST(MasterServerSettings, DefaultsFileThenCommandLine) {
  std::string error;
  auto defaults = ParseSettings({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->port, kDefaultMasterServerPort);
  EXPECT_EQ(defaults->bindAddress, "0.0.0.0");

  MasterServerSettings s;
  ASSERT_TRUE(ApplySettingsJson(R"({"port": 25000, "bindAddress": "127.0.0.1", "hostCheckDelaySeconds": 2})", s, error))
      << error;
  EXPECT_EQ(s.port, 25000);
  EXPECT_EQ(s.bindAddress, "127.0.0.1");
  EXPECT_FLOAT_EQ(s.hostCheckDelaySeconds, 2.0f);
  EXPECT_FLOAT_EQ(s.hostCheckIntervalSeconds, 3600.0f);
  EXPECT_FLOAT_EQ(s.requestsPerSecond, game::NetworkMasterServer::kDefaultRequestsPerSecond);
  EXPECT_EQ(s.requestBurst, game::NetworkMasterServer::kDefaultRequestBurst);
  // The comparisons with the constants above would still pass if someone lowered those constants;
  // these fixed lower bounds would not.
  EXPECT_GE(s.requestsPerSecond, 40.0f) << "the load tool's open loop asks 40 a second per connection";
  EXPECT_GE(s.requestBurst, 40);
  // Applied to the same struct a second time; 0.5 also shows that the rate may be a fraction.
  ASSERT_TRUE(ApplySettingsJson(R"({"requestsPerSecond": 0.5, "requestBurst": 3})", s, error)) << error;
  EXPECT_FLOAT_EQ(s.requestsPerSecond, 0.5f);
  EXPECT_EQ(s.requestBurst, 3);

  // Port 0 is a legal value, in line with the range 0 to 65535 that the error message gives.
  auto cli = ParseSettings({"--port", "0", "--bind", "127.0.0.2"}, error);
  ASSERT_TRUE(cli);
  EXPECT_EQ(cli->port, 0);
  EXPECT_EQ(cli->bindAddress, "127.0.0.2");
}

// --help names every setting with the default a run without a file really uses.
TEST(MasterServerSettings, HelpShowsTheDefaultsInUse) {
  const MasterServerSettings d;
  const std::string usage = UsageText();
  // %g drops trailing zeros, so 3600 is looked for as "3600", where std::to_string would give
  // "3600.000000".
  auto number = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return std::string(b);
  };
  // The brackets are part of each fragment so that a number must match whole: "(50)" is not found
  // in "(500)". The connection limit ends in a semicolon because its bracket goes on with more
  // text.
  for (const std::string& shown :
       {"port (" + std::to_string(d.port) + ")", "bindAddress (\"" + d.bindAddress + "\")",
        "frameMilliseconds (" + std::to_string(d.frameMilliseconds) + ")",
        "hostCheckDelaySeconds (" + number(d.hostCheckDelaySeconds) + ")",
        "hostCheckIntervalSeconds (" + number(d.hostCheckIntervalSeconds) + ")",
        "logLinesShown (" + std::to_string(d.logLinesShown) + ")",
        "maxConnectionsPerAddress (" + std::to_string(d.maxConnectionsPerAddress) + ";",
        "requestsPerSecond (" + number(d.requestsPerSecond) + ")",
        "requestBurst (" + std::to_string(d.requestBurst) + ")",
        "(default " + std::to_string(d.port)}) {
    EXPECT_NE(usage.find(shown), std::string::npos) << shown << " missing from:\n" << usage;
  }
}

TEST(MasterServerSettings, BadInputSaysWhatToFix) {
  struct Case {
    std::string json;
    const char* says;
  };
  // The rows separate a wrong type from a wrong range: "24500" in quotes is not a number, 70000 is
  // one but too large. For requestBurst, 0 and 100001 lie just outside the limits 1 and 100000.
  const Case cases[] = {
      {"not json", "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {R"({"port": "24500"})", "\"port\" must be a number"},
      {R"({"port": 70000})", "\"port\" must be from 0 to 65535"},
      {R"({"bindAddress": 7})", "\"bindAddress\" must be a string"},
      {R"({"frameMilliseconds": -1})", "\"frameMilliseconds\" must be from 0"},
      {R"({"maxConnectionsPerAddress": -1})", "\"maxConnectionsPerAddress\" must be from 0 to 4000"},
      {R"({"requestsPerSecond": 0})", "\"requestsPerSecond\" must be from 0.1"},
      {R"({"requestsPerSecond": 1e6})", "\"requestsPerSecond\" must be from 0.1"},
      {R"({"requestsPerSecond": "fast"})", "\"requestsPerSecond\" must be a number"},
      {R"({"requestBurst": 0})", "\"requestBurst\" must be from 1 to 100000"},
      {R"({"requestBurst": 100001})", "\"requestBurst\" must be from 1 to 100000"},
  };
  for (const Case& c : cases) {
    // Fresh settings and a fresh error for each row, so a message left by an earlier row cannot
    // satisfy the search.
    MasterServerSettings s;
    std::string error;
    EXPECT_FALSE(ApplySettingsJson(c.json, s, error)) << c.json;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  // A value out of range, digits followed by letters, and an unknown option.
  EXPECT_FALSE(ParseSettings({"--port", "-1"}, error));
  EXPECT_FALSE(ParseSettings({"--port", "12ab"}, error));
  EXPECT_FALSE(ParseSettings({"--bogus"}, error));
}

TEST(SanitizeForTerminal, ControlCharactersFromTheNetworkAreShownAsQuestionMarks) {
  struct Case {
    std::string in;
    bool keepNewlines;
    std::string out;
  };
  // Filtering has to work on characters, not bytes: the Cyrillic text contains bytes such as 0x9C
  // that would be control codes on their own, yet it must stay whole. C2 9B is the single control
  // character U+009B and becomes one question mark, while C2 A9 has the same first byte and is
  // kept. The literal is split before "31m" because the hex escape would otherwise swallow the
  // digits.
  const Case cases[] = {
      {"Москва 1", false, "Москва 1"},
      {"\x1b[2Jevil", false, "?[2Jevil"},
      {"bell\a", false, "bell?"},
      {"two\nlines", false, "two?lines"},
      {"two\nlines", true, "two\nlines"},
      {"csi\xC2\x9B" "31m", false, "csi?31m"},
      {"del\x7F", false, "del?"},
      {"\xC2\xA9 kept", false, "\xC2\xA9 kept"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeForTerminal(c.in, c.keepNewlines), c.out) << c.in;
}

}  // namespace
}  // namespace app
