#pragma once
// Platform: what the game asks of the device it runs on: the application's identifier, the
// system language, and the local date and time (the build version is game/foundation's). One per world (World::GetSystem);
// the program fills it from the settings ("platform.*"), tests set its fields directly.
//
// The clock is the system clock plus an offset that SetNow moves, so a test can make "tomorrow"
// or "just before midnight" happen and the clock keeps running from there.
#include <ctime>
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace engine {

class Settings;
class World;

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
};

class Platform : public System {
 public:
  std::string applicationIdentifier = "com.plome.Drivo";
  std::string systemLanguage = "en";  // ISO 639-1 code ("en", "ru")

  // The world's platform, installed with the defaults above when there is none yet.
  static Platform& Of(World& world);
  // Fills it from "platform.applicationIdentifier", "platform.systemLanguage" (empty: from the environment's locale) and "platform.clock"
  // ("YYYY-MM-DD HH:MM:SS" local time to start the clock at; empty: the system clock).
  static Platform& Install(World& world, const Settings& settings);

  LocalTime Now() const;
  std::time_t NowSeconds() const;  // seconds since the epoch, with the offset
  void SetNow(const LocalTime& local);
  void Advance(double seconds) { offsetSeconds_ += seconds; }
  double clockOffset() const { return offsetSeconds_; }

 private:
  double offsetSeconds_ = 0;
};

// "ru_RU.UTF-8" -> "ru"; "C", "POSIX" and anything unreadable -> "en".
std::string LanguageFromLocale(std::string_view locale);
// The language of the environment: LC_ALL, then LC_MESSAGES, then LANG.
std::string EnvironmentLanguage();
// "2026-03-05 23:59:50" -> true and *out; false for anything else.
bool ParseLocalTime(std::string_view text, LocalTime* out);

}  // namespace engine
