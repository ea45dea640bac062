/*
 * Answers questions about the device from settings, the environment and a clock that can be
 * shifted. Install resolves the language and, when a start time parses, turns it into an offset
 * through SetNow. That offset is the clock's only state: NowSeconds adds it to the system time on
 * each call, and Now breaks the sum into local calendar fields, so time keeps running after a
 * shift.
 */
#include "engine/platform/platform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/service.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"

namespace engine {

Platform& Platform::Of(World& world) { return ServiceOf<Platform>(world); }

Platform& Platform::Install(World& world, const Settings& settings) {
  Platform& p = Of(world);
  p.applicationIdentifier = settings.GetString("platform.applicationIdentifier", p.applicationIdentifier);
  std::string lang = settings.GetString("platform.systemLanguage", "");
  p.systemLanguage = lang.empty() ? EnvironmentLanguage() : LanguageFromLocale(lang);
  std::string clock = settings.GetString("platform.clock", "");
  if (!clock.empty()) {
    LocalTime t;
    if (ParseLocalTime(clock, &t)) {
      p.SetNow(t);
    } else {
      log::Warning("platform.clock wants \"YYYY-MM-DD HH:MM:SS\", got \"" + clock + "\": the system clock is used");
    }
  }
  return p;
}

std::time_t Platform::NowSeconds() const {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // The cast drops the fraction, but offsetSeconds_ keeps it: from zero, three Advance(0.4) calls
  // add up to 1.2 and move the clock by 1.
  return now + static_cast<std::time_t>(offsetSeconds_);
}

LocalTime Platform::Now() const {
  std::time_t s = NowSeconds();
  std::tm tm{};
  localtime_r(&s, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void Platform::SetNow(const LocalTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // With -1, mktime works out whether daylight saving applies at that time.
  tm.tm_isdst = -1;
  std::time_t target = std::mktime(&tm);
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // Replaces the offset, so earlier Advance calls no longer count.
  offsetSeconds_ = static_cast<double>(target - now);
}

std::string LanguageFromLocale(std::string_view locale) {
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  if (locale.size() < 2) return "en";
  char a = lower(locale[0]), b = lower(locale[1]);
  if (a < 'a' || a > 'z' || b < 'a' || b > 'z') return "en";
  // The third character must end the code: "ru_RU" goes on to give "ru", while "russian" is
  // matched by name and "fil" falls back to "en".
  if (locale.size() > 2 && locale[2] != '_' && locale[2] != '-' && locale[2] != '.' && locale[2] != '@') {
    // A language name rather than a code ("Russian", "English").
    std::string name;
    for (char c : locale) name += lower(c);
    if (name == "russian") return "ru";
    if (name == "posix") return "en";
    return "en";
  }
  return std::string{a, b};
}

std::string EnvironmentLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, but "C" stops the search with "en".
    if (v && *v) return LanguageFromLocale(v);
  }
  return "en";
}

bool ParseLocalTime(std::string_view text, LocalTime* out) {
  LocalTime t;
  char tail = 0;
  std::string s(text);
  int n = std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                      &t.second, &tail);
  // tail catches leftover text: one extra character makes the count 7.
  if (n != 6) return false;
  if (t.year < 1971 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60) {
    return false;
  }
  *out = t;
  return true;
}

}  // namespace engine
