#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Key.h"
#include "engine/Node.h"
#include "strategy/StrategyButton.h"
#include "strategy/StrategyTypes.h"

namespace doodle::engine::ui {
class Button;
class Image;
class Text;
}  // namespace doodle::engine::ui

namespace doodle::strategy {

class StrategyPlayer;

// One side's controls and meters: castle life, boss panel, resources and morale, the hand and the
// level-up button. Touches, clicks and keys go through the same buttons; the panel only shows the
// side's state and never decides anything.
class StrategyPlayerPanel : public engine::Behaviour {
 public:
  using Press = std::function<void(StrategyButton)>;

  // Builds the panel's nodes under `root` for one side.
  static StrategyPlayerPanel& Create(engine::Node& root, Side side, const StrategyPlayer& player,
                                     const StrategyPlayer& opponent, Press press);
  // The key a person presses for a button on this side.
  static engine::Key KeyOf(Side side, StrategyButton button);
  static const char* KeyLabel(Side side, StrategyButton button);

  void Refresh();
  engine::ui::Button& ButtonOf(StrategyButton button) const { return *buttons_[static_cast<size_t>(button)]; }

 private:
  struct CardView {
    engine::ui::Image* picture = nullptr;
    engine::ui::Text* name = nullptr;
    engine::ui::Text* cost = nullptr;
    engine::ui::Image* element = nullptr;
    engine::Node* waitBar = nullptr;
  };
  void Build(engine::Node& root, Press press);
  void BuildLife(engine::Node& root);
  void BuildBoss(engine::Node& root);
  void BuildEconomy(engine::Node& root);
  void BuildHand(engine::Node& root);
  engine::ui::Button& AddButton(engine::Node& parent, const char* name, engine::Rect rect, StrategyButton button);

  Side side_ = Side::Left;
  const StrategyPlayer* player_ = nullptr;
  const StrategyPlayer* opponent_ = nullptr;
  Press press_;
  std::array<engine::ui::Button*, 8> buttons_{};
  std::array<int32_t, 8> seenPresses_{};
  std::array<CardView, kHandSize> cards_{};
  float shownLife_ = 1;
  float shownBossLife_ = 1;
  engine::Node* lifeFill_ = nullptr;
  engine::ui::Text* lifeText_ = nullptr;
  engine::Node* beforeSotie_ = nullptr;
  engine::Node* afterSotie_ = nullptr;
  engine::Node* bossGauge_ = nullptr;
  engine::Node* bossLifeFill_ = nullptr;
  engine::ui::Text* hissatsuRemain_ = nullptr;
  engine::ui::Text* resources_ = nullptr;
  engine::ui::Text* shikiText_ = nullptr;
  engine::Node* shikiMark_ = nullptr;
  engine::ui::Text* levelText_ = nullptr;
  engine::ui::Text* nextText_ = nullptr;
  engine::Node* controlBlock_ = nullptr;
  engine::Node* sotieLimitOverRay_ = nullptr;
};

}  // namespace doodle::strategy
