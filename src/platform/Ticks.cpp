/*
 * Converts between tick counts and calendar fields, formats ticks as text, and reads the system
 * clock as local time. Ticks are shifted to the Unix epoch, split into days and seconds of the
 * day, and the days become a date; TicksFromDateTime goes the opposite way. The conversions know
 * no time zone: only NowTicks adds the local offset, so its result formats directly as local time.
 */
#include "platform/Ticks.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace doodle::platform {
namespace {

// Days from 1970-01-01 to a civil date, and back (Howard Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as part of the previous year, which puts the leap day at the year's
  // end.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

// Rounds down where plain division rounds toward zero: one second before the epoch must be day -1,
// second 86399, not day 0, second -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalDateTime DateTimeFromTicks(int64_t ticks) {
  const int64_t seconds = FloorDiv(ticks - kUnixEpochTicks, engine::kTicksPerSecond);
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t secondOfDay = seconds - days * 86400;
  LocalDateTime dt{};
  CivilFromDays(days, dt.year, dt.month, dt.day);
  dt.hour = static_cast<int>(secondOfDay / 3600);
  dt.minute = static_cast<int>(secondOfDay / 60 % 60);
  dt.second = static_cast<int>(secondOfDay % 60);
  return dt;
}

int64_t TicksFromDateTime(const LocalDateTime& dt) {
  const int64_t days = DaysFromCivil(dt.year, static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day));
  const int64_t seconds = days * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
  // Fractions of a second are not among the fields, so a round trip rounds down to the whole
  // second.
  return kUnixEpochTicks + seconds * engine::kTicksPerSecond;
}

std::string FormatFileStamp(int64_t ticks) {
  const LocalDateTime dt = DateTimeFromTicks(ticks);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                dt.second);
  return text;
}

std::string FormatDate(int64_t ticks) {
  const LocalDateTime dt = DateTimeFromTicks(ticks);
  char text[16];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", dt.year, dt.month, dt.day);
  return text;
}

int64_t SystemClock::NowTicks() const {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t hundredNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  const std::time_t seconds = static_cast<std::time_t>(hundredNs / engine::kTicksPerSecond);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The offset is the one in force at this moment, daylight saving included.
  return kUnixEpochTicks + hundredNs + static_cast<int64_t>(local.tm_gmtoff) * engine::kTicksPerSecond;
}

}  // namespace doodle::platform
