/*
 * Checks the conversion between calendar dates and ticks, which count from the start of year 1,
 * and that the system clock gives a believable time.
 */
#include "platform/Ticks.h"

#include <gtest/gtest.h>

namespace doodle::platform {
namespace {

TEST(TicksTest, CalendarConversionsMatchKnownDates) {
  EXPECT_EQ(TicksFromDateTime({1970, 1, 1, 0, 0, 0}), kUnixEpochTicks);
  EXPECT_EQ(TicksFromDateTime({1, 1, 1, 0, 0, 0}), 0);
  const int64_t t = TicksFromDateTime({2024, 1, 31, 23, 59, 59});
  EXPECT_EQ(FormatFileStamp(t), "20240131T235959");
  EXPECT_EQ(FormatDate(t), "2024/01/31");
  // 2000 is a leap year because it divides by 400, although other century years are not.
  EXPECT_EQ(FormatDate(TicksFromDateTime({2000, 2, 29, 12, 0, 0})), "2000/02/29");
}

TEST(TicksTest, SystemClockIsInThisCentury) {
  const int64_t now = SystemClock().NowTicks();
  EXPECT_GT(now, TicksFromDateTime({2020, 1, 1, 0, 0, 0}));
  EXPECT_LT(now, TicksFromDateTime({2100, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace doodle::platform
