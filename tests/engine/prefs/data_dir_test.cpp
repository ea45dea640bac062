/*
 * Checks how the data directory is picked, first from two environment-style values, then from a
 * flag and a setting.
 */
#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(DataDir, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // xdg counts only as an absolute path; null, empty and relative values fall back to home, and
  // without a home the result is relative.
  const Case cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg/opencity"},
      {nullptr, "/home/ann", "/home/ann/.local/share/opencity"},
      {"", "/home/ann", "/home/ann/.local/share/opencity"},
      {"relative/xdg", "/home/ann", "/home/ann/.local/share/opencity"},
      {nullptr, nullptr, "opencity-data"},
      {nullptr, "", "opencity-data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::DefaultDataDir(c.xdg, c.home), std::filesystem::path(c.expected))
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(DataDir, FlagWinsOverSettingWinsOverDefault) {
  EXPECT_EQ(engine::ChooseDataDir("/tmp/a", "/tmp/b"), std::filesystem::path("/tmp/a"));
  EXPECT_EQ(engine::ChooseDataDir("", "/tmp/b"), std::filesystem::path("/tmp/b"));
  // No fixed path is expected, just whatever DefaultDataDir() gives.
  EXPECT_EQ(engine::ChooseDataDir("", ""), engine::DefaultDataDir());
}

}  // namespace
