#pragma once

#include <cstdint>

namespace doodle::engine {

// Ticks: 100-nanosecond units since 0001-01-01 on the local clock.
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowTicks() const = 0;
};

// A clock a test moves by hand, so a 24-hour unlock is checked in microseconds.
class TestClock final : public Clock {
 public:
  explicit TestClock(int64_t ticks = 638'000'000'000'000'000) : ticks_(ticks) {}
  int64_t NowTicks() const override { return ticks_; }
  void Set(int64_t ticks) { ticks_ = ticks; }
  void Advance(int64_t ticks) { ticks_ += ticks; }
  void AdvanceSeconds(double seconds) { ticks_ += static_cast<int64_t>(seconds * kTicksPerSecond); }

 private:
  int64_t ticks_;
};

}  // namespace doodle::engine
