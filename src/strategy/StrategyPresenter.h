#pragma once

#include <cstdint>
#include <string_view>

#include "core/Const.h"
#include "strategy/StrategyTypes.h"

namespace doodle::strategy {

enum class StrategyEffect : uint8_t { UnitHit, CastleHit, ShotFired, ShotHit };

// What the battle asks of whoever shows it. The battle decides everything and never waits for the
// presenter: units, projectiles and castles are read from the battle's state each frame, and the
// moments below are told as they happen. A presenter's own random picks use its own generator.
class StrategyPresenter {
 public:
  virtual ~StrategyPresenter() = default;

  virtual void ShowDamage(int32_t damage, WorldPos at, core::Const::DamageType type) = 0;
  virtual void ShowHissatsuBubble(std::string_view text, WorldPos at) = 0;
  // hue: the special move's hue for ShotFired and ShotHit, otherwise unused.
  virtual void ShowEffect(StrategyEffect effect, WorldPos at, float hue) = 0;
  // Countdown template `index` of `count` (the last one marks 0).
  virtual void ShowCountDown(int index, int count) = 0;
  virtual void ShowEndDisp() = 0;
  virtual void PlayMusic() = 0;
  virtual void SetMusicPitch(float pitch) = 0;
  virtual void StopMusic() = 0;
};

// Shows nothing; counts the damage numbers, so a test can see that hits happened.
class HeadlessStrategyPresenter final : public StrategyPresenter {
 public:
  void ShowDamage(int32_t, WorldPos, core::Const::DamageType) override { ++damageShown; }
  void ShowHissatsuBubble(std::string_view, WorldPos) override { ++bubblesShown; }
  void ShowEffect(StrategyEffect, WorldPos, float) override {}
  void ShowCountDown(int, int) override { ++countDownsShown; }
  void ShowEndDisp() override { endShown = true; }
  void PlayMusic() override { musicPlaying = true; }
  void SetMusicPitch(float pitch) override { musicPitch = pitch; }
  void StopMusic() override { musicPlaying = false; }

  int64_t damageShown = 0;
  int64_t bubblesShown = 0;
  int countDownsShown = 0;
  bool endShown = false;
  bool musicPlaying = false;
  float musicPitch = 1;
};

}  // namespace doodle::strategy
