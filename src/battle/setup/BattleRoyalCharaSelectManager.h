#pragma once

#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Node.h"

namespace doodle::battle {

// The battle-royale setup: eight slots kept in ShareAllScenes::Battle::charactors (an empty slot
// holds no character); three or more filled slots can start the battle.
class BattleRoyalCharaSelectManager : public engine::Behaviour {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kMinFighters = 3;

  void Start() override;
  void Update(float dt) override;
  void Play();

  // The eight slots, made so when the parameter is missing or of another length.
  static std::vector<core::CharactorPtr>& Slots();
  // Fills slot i and reopens the setup.
  static void Select(engine::Engine& engine, int i, core::CharactorPtr c);

  engine::NodeRef PlayButton, backButton, charactorSelectboxesParent;
  // Says how many to pick while the play button is hidden (optional).
  engine::NodeRef playHint;

 private:
  int FilledCount() const;
};

}  // namespace doodle::battle
