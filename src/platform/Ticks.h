#pragma once

#include <cstdint>
#include <string>

#include "engine/Clock.h"

namespace doodle::platform {

// Ticks of the Unix epoch (1970-01-01) counted from 0001-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};

// Calendar fields of a tick count (proleptic Gregorian calendar).
LocalDateTime DateTimeFromTicks(int64_t ticks);
int64_t TicksFromDateTime(const LocalDateTime& dateTime);
// "yyyyMMddTHHmmss", e.g. 20240131T235959.
std::string FormatFileStamp(int64_t ticks);
// "yyyy/MM/dd".
std::string FormatDate(int64_t ticks);

// The system clock on local time.
class SystemClock final : public engine::Clock {
 public:
  int64_t NowTicks() const override;
};

}  // namespace doodle::platform
