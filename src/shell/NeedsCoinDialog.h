#pragma once

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace doodle::shell {

// The three unlock dialogs of the title (battle royale, strategy, strategy gauntlet): pay the
// price, open the mode for 24 hours and enter it.
class NeedsCoinDialog : public engine::Behaviour {
 public:
  enum class Mode { BattleRoyal, Strategy, StrategyOnline };
  static constexpr int kPrice = 50;

  NeedsCoinDialog(Mode mode, engine::ui::Button& coinButton, engine::ui::Text& balance)
      : mode_(mode), CoinButton(coinButton), balance_(balance) {}

  void Show();
  void Hide();
  // Pays once: a second press while the scene is changing, or without the coins, does nothing.
  void ClickCoinButton();
  Mode mode() const { return mode_; }

  std::function<void()> onPaid;
  // Focused as the dialog opens, so Return never spends coins by accident.
  engine::ui::Button* cancelButton = nullptr;

 private:
  void Refresh();
  Mode mode_;
  // Where the focus was as the dialog opened: closing it puts the keyboard back there.
  engine::NodeRef opener_;

 public:
  engine::ui::Button& CoinButton;

 private:
  engine::ui::Text& balance_;
};

}  // namespace doodle::shell
