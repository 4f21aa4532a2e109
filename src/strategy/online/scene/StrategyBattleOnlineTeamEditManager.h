#pragma once

#include <array>
#include <functional>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "strategy/scene/select/PlayerUI.h"

namespace doodle::strategy::online {

// The team of a new run: a boss and five members from the player's own characters, or drawn
// straight into a slot. Play is pressable exactly when all six are chosen.
class StrategyBattleOnlineTeamEditManager : public engine::Behaviour {
 public:
  static void Build(engine::SceneContext& context);
  // The six entries live for the run of the program, across visits of the screen.
  static void Forget();

  void Start() override;
  // The picker's draw function: 2 for the boss, 200–204 for the members.
  void GoToPaint(int selectedType);

  static inline std::array<core::CharactorPtr, 6> _charactors{};
  static inline int nowSelected = 0;
  static inline std::function<void()> callbackWhenSetCharactor;

  PlayerUI* playerUI = nullptr;
  engine::ui::Button* _playButton = nullptr;
  engine::ui::Button* _backButton = nullptr;
  // Says why play is not pressable yet; gone once the team is complete.
  engine::NodeRef _hint;
  // Tells a player with no characters of their own how to fill the team.
  engine::NodeRef _empty;
};

}  // namespace doodle::strategy::online
