#pragma once

#include <cstdint>
#include <string>

namespace doodle::strategy {

// The battle clock. It only counts down; what a time-up does is the battle's business.
class StrategyTimer {
 public:
  // From this many seconds down the time shows in red.
  static constexpr float kRedFromSeconds = 30;

  void Init(int32_t timeLimit) { _remainTimeSecond = static_cast<float>(timeLimit); }
  void ElapsedTimeSecond(float deltaTime);
  bool IsTimeUp() const { return _remainTimeSecond <= 0; }
  int32_t GetRemainTimeSecondInt() const;
  float Remain() const { return _remainTimeSecond; }
  bool IsRed() const { return _remainTimeSecond <= kRedFromSeconds; }
  // Exactly one of the two is non-empty.
  std::string RemainTimeSecondText() const { return IsRed() ? "" : std::to_string(GetRemainTimeSecondInt()); }
  std::string RemainTimeSecondTextRed() const { return IsRed() ? std::to_string(GetRemainTimeSecondInt()) : ""; }

 private:
  float _remainTimeSecond = 0;
};

}  // namespace doodle::strategy
