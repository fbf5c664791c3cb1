// The date and time texts SAP writes of a moment in a system's local time,
// for tests that build such texts from the clock.
#ifndef KESTRELON_TESTS_SUPPORT_LOCAL_TIME_TEXT_H_
#define KESTRELON_TESTS_SUPPORT_LOCAL_TIME_TEXT_H_

#include <chrono>
#include <cstdio>
#include <string>

/// The moment `utc` in a local time `offset` ahead of UTC, a date and a time
/// as SAP writes them, one after the other: "YYYYMMDDHHMMSS".
inline std::string LocalDateTimeText(std::chrono::sys_seconds utc, std::chrono::seconds offset) {
  using namespace std::chrono;
  const sys_seconds local = utc + offset;
  const sys_days day = floor<days>(local);
  const year_month_day date(day);
  const hh_mm_ss<seconds> time(local - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

#endif  // KESTRELON_TESTS_SUPPORT_LOCAL_TIME_TEXT_H_
