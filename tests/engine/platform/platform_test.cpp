/*
 * Checks how locale text becomes a language code and how clock text is parsed and kept running.
 * For the clock, settings text is parsed first, then installed into a World, and the time is read
 * through the Platform this returns.
 */
#include "engine/platform/platform.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/settings/settings.h"

namespace {

TEST(Platform, LanguageCodesFromLocalesAndNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ru_RU.UTF-8", "ru"}, {"en_US.UTF-8", "en"}, {"de", "de"}, {"RU", "ru"}, {"C", "en"},
               {"POSIX", "en"},       {"Russian", "ru"},     {"", "en"},   {"1x", "en"}, {"C.UTF-8", "en"}};
  // Plain locales and unrecognised text both fall back to "en".
  for (auto& c : cases) EXPECT_EQ(engine::LanguageFromLocale(c.in), c.out) << c.in;
}

TEST(Platform, ClockStartsWhereTheSettingsSayAndKeepsRunning) {
  engine::World world;
  auto s = engine::Settings::FromJsonText(
      R"({"platform": {"clock": "2026-03-05 23:59:58", "systemLanguage": "ru_RU"}})", "test");
  engine::Platform& p = engine::Platform::Install(world, s);
  EXPECT_EQ(p.systemLanguage, "ru");
  EXPECT_EQ(p.applicationIdentifier, "com.plome.Drivo");
  engine::LocalTime t = p.Now();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 5);
  // The clock starts two seconds before midnight, so this must carry into the day and wrap the
  // hour to 0.
  p.Advance(10);  // past midnight
  t = p.Now();
  EXPECT_EQ(t.day, 6);
  EXPECT_EQ(t.hour, 0);
}

TEST(Platform, MalformedClockTextsAreRefused) {
  engine::LocalTime t;
  // The near misses lack a time, use month 13 or hour 24, or have a trailing character.
  for (const char* bad : {"", "2026-03-05", "2026-13-01 00:00:00", "2026-03-05 24:00:00", "2026-03-05 10:00:00x",
                          "yesterday"}) {
    EXPECT_FALSE(engine::ParseLocalTime(bad, &t)) << bad;
  }
  EXPECT_TRUE(engine::ParseLocalTime("2027-01-02 03:04:05", &t));
  EXPECT_EQ(t.second, 5);
}

}  // namespace
