/*
 * Checks how settings are read and merged. A JSON text or file becomes a Settings object, which
 * can be laid over another one, and typed lookups then return either the stored value or the
 * caller's fallback. LoadSettings does this with a file on top of the built-in defaults. Problems
 * never surface as exceptions here but as log lines, so most tests open a log::Capture before the
 * call they examine and then look at both values and messages.
 */
#include "engine/settings/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/source_root.h"

namespace {

using engine::Settings;
namespace fs = std::filesystem;

// Holds a config file for the length of one scope. The path member is initialised before the
// constructor body uses it, and the temporary stream closes at the end of its statement, so the
// text is fully on disk before LoadSettings reads it.
struct TempFile {
  fs::path path = fs::temp_directory_path() /
                  ("opencity-settings-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  explicit TempFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  ~TempFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

TEST(Settings, BuiltInDefaultsAreTheAssetsFile) {
  engine::log::Capture log;
  Settings s = Settings::Defaults();
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(s.GetString("masterServer.address", "x"), "127.0.0.1");
  EXPECT_EQ(s.GetInt("masterServer.port", 0), 24500);
  EXPECT_EQ(s.GetString("prefs.dataDir", "x"), "");
  EXPECT_FALSE(s.GetBool("prefs.syncEveryWrite", true));

  // Both sides are compared byte for byte, and binary mode stops newline translation from making
  // equal files differ.
  std::ifstream in(std::string(engine::SourceRoot()) + "/assets/settings.json", std::ios::binary);
  std::string onDisk((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(engine::DefaultSettingsJson(), onDisk);
}

TEST(Settings, LookupsReturnTheFallbackForMissingPathsAndOtherTypes) {
  engine::log::Capture log;
  Settings s = Settings::FromJsonText(R"({"a": {"n": 5, "f": 1.5, "t": "x", "b": true, "big": 5000000000}})", "test");
  EXPECT_EQ(s.GetInt("a.n", 1), 5);
  EXPECT_FLOAT_EQ(s.GetFloat("a.f", 0), 1.5f);
  // Conversion goes one way: the whole number 5 reads as 5.0f, while further down the fractional
  // 1.5 is refused as an int.
  EXPECT_FLOAT_EQ(s.GetFloat("a.n", 0), 5.0f);
  EXPECT_EQ(s.GetString("a.t", ""), "x");
  EXPECT_TRUE(s.GetBool("a.b", false));
  EXPECT_TRUE(s.Has("a.n"));
  EXPECT_FALSE(s.Has("a.n.deeper"));

  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(s.GetInt("a.missing", 7), 7);
  EXPECT_EQ(s.GetInt("missing.n", 7), 7);
  EXPECT_EQ(log.Lines().size(), 0u);  // absent is not an error

  EXPECT_EQ(s.GetInt("a.t", 7), 7);
  EXPECT_EQ(s.GetInt("a.f", 7), 7);
  // 5000000000 is above the 32-bit maximum of 2147483647, so the fallback comes back instead of a
  // truncated number.
  EXPECT_EQ(s.GetInt("a.big", 7), 7);
  EXPECT_EQ(s.GetString("a.n", "d"), "d");
  EXPECT_EQ(s.GetInt("a", 7), 7);
  EXPECT_EQ(s.GetInt("a.t", 7), 7);  // warned once per path
  EXPECT_EQ(log.Count("settings: \"a.t\" is a text but must be a whole number"), 1);
  // One line each for a.t, a.f, a.big, a.n and a; the second lookup of a.t adds none.
  EXPECT_EQ(log.Lines().size(), 5u);
}

TEST(Settings, ConfigFileOverlaysTheDefaults) {
  TempFile file(R"({
    // comments are allowed in a config file
    "masterServer": {"port": 30000},
    "webService": {"baseAddress": "https://example.test"},
    "newThing": {"level": 3}
  })");
  engine::log::Capture log;
  Settings s = engine::LoadSettings(file.path);
  EXPECT_EQ(s.GetInt("masterServer.port", 0), 30000);
  EXPECT_EQ(s.GetString("masterServer.address", ""), "127.0.0.1");  // sibling kept
  EXPECT_EQ(s.GetString("webService.baseAddress", ""), "https://example.test");
  EXPECT_EQ(s.GetInt("newThing.level", 0), 3);
  // An unknown key is reported once, yet its value stays readable, as the level of 3 above shows.
  EXPECT_EQ(log.Count("\"newThing\" in"), 1);
  EXPECT_TRUE(log.Contains("is not a known setting"));
}

TEST(Settings, OverlayValueOfAnotherTypeIsRefused) {
  Settings s = Settings::FromJsonText(R"({"port": 24500, "scale": 1.5, "name": "a", "sub": {"x": 1}})", "defaults");
  engine::log::Capture log;
  s.Overlay(Settings::FromJsonText(R"({"port": "24501", "scale": 2, "name": 3, "sub": 4})", "over"), "over");
  EXPECT_EQ(s.GetInt("port", 0), 24500);
  EXPECT_FLOAT_EQ(s.GetFloat("scale", 0), 2.0f);  // a whole number is a fine fractional value
  EXPECT_EQ(s.GetString("name", ""), "a");
  // Accepting the number 4 for "sub" would have thrown away the whole object, and sub.x with it.
  EXPECT_EQ(s.GetInt("sub.x", 0), 1);
  // The three refusals are port, name and sub; scale is accepted.
  EXPECT_EQ(log.Count("keeping"), 3);
  EXPECT_TRUE(log.Contains("settings: \"port\" in over is a text but must be a whole number; keeping 24500"));
}

TEST(Settings, BadConfigFileGivesAnErrorAndTheDefaults) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"truncated", R"({"masterServer": {"port": 1)", "is not valid JSON"},
      {"garbage", "\x01\x02\xff\xfe", "is not valid JSON"},
      {"array", "[1, 2, 3]", "must hold a JSON object"},
      {"empty", "", "is not valid JSON"},
  };
  for (const auto& c : cases) {
    // Each round uses the same path, because the name comes from the test. The destructor removes
    // the file before the next round writes its own.
    TempFile file(c.text);
    engine::log::Capture log;
    Settings s = engine::LoadSettings(file.path);
    EXPECT_TRUE(log.Contains(c.error)) << c.name;
    EXPECT_EQ(s.GetInt("masterServer.port", 0), 24500) << c.name;
  }
  // A path that cannot be opened ends the same way as a malformed file: an error in the log and
  // usable defaults.
  engine::log::Capture log;
  Settings s = engine::LoadSettings("/nonexistent/opencity/settings.json");
  EXPECT_TRUE(log.Contains("cannot read \"/nonexistent/opencity/settings.json\""));
  EXPECT_EQ(s.GetInt("masterServer.port", 0), 24500);
}

TEST(Settings, CopiesAreIndependent) {
  Settings a = Settings::FromJsonText(R"({"n": 1})", "a");
  Settings b = a;
  // If the copy shared its tree with the original, this overlay would change a as well.
  b.Overlay(Settings::FromJsonText(R"({"n": 2})", "b"));
  EXPECT_EQ(a.GetInt("n", 0), 1);
  EXPECT_EQ(b.GetInt("n", 0), 2);
}

}  // namespace
