#pragma once

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace doodle::battle {

// The local duel setup: a left and a right slot, each filled by drawing or from the roster. The
// selection lives only in the current BattleLocalInterface; every change reopens the screen.
class BattleLocalSelectManager : public engine::Behaviour {
 public:
  enum class LeftRight { Invalid = 0, left = 1, right = 2 };

  void Start() override;
  void Update(float dt) override;

  // Makes a new current selection with side s set to c (the other side kept) and reopens the setup.
  static void Select(engine::Engine& engine, core::CharactorPtr c, LeftRight s);
  void Play();

  engine::NodeRef backButton, leftBox, rightBox, playButton;
  // Asks for both fighters while the play button is hidden (optional).
  engine::NodeRef playHint;

 private:
  void Draw(LeftRight s);
  void Choose(LeftRight s);
};

}  // namespace doodle::battle
