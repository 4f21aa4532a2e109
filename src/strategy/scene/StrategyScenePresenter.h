#pragma once

#include <cstdint>
#include <string_view>

#include "engine/AudioService.h"
#include "engine/Node.h"
#include "strategy/StrategyPresenter.h"

namespace doodle::strategy {

// Shows the battle's moments on screen: numbers, bubbles, sparks, countdowns, the end and the music.
// Sounds are held to one of a kind per frame, so fifty hits at once do not deafen.
class StrategyScenePresenter final : public StrategyPresenter {
 public:
  struct Def {
    engine::Node* popupLayer = nullptr;
    // Countdowns and the end display sit above the field, over everything.
    engine::Node* bannerLayer = nullptr;
    engine::AudioService* audio = nullptr;
    bool japanese = true;
  };
  explicit StrategyScenePresenter(Def def) : def_(def) {}

  void ShowDamage(int32_t damage, WorldPos at, core::Const::DamageType type) override;
  void ShowHissatsuBubble(std::string_view text, WorldPos at) override;
  void ShowEffect(StrategyEffect effect, WorldPos at, float hue) override;
  void ShowCountDown(int index, int count) override;
  void ShowEndDisp() override;
  void PlayMusic() override;
  void SetMusicPitch(float pitch) override;
  void StopMusic() override;

  // A new frame: each sound may play once again.
  void NextFrame() { playedHit_ = playedSpecial_ = false; }
  int64_t DamageNumbersShown() const { return damageNumbers_; }

 private:
  Def def_;
  bool playedHit_ = false;
  bool playedSpecial_ = false;
  int64_t damageNumbers_ = 0;
};

}  // namespace doodle::strategy
