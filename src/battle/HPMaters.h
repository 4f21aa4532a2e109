#pragma once

#include <array>
#include <vector>

#include "battle/HPMaterUI.h"
#include "core/Charactor.h"
#include "core/Const.h"
#include "engine/Behaviour.h"

namespace doodle::battle {

// The meter group: two big meters for a duel (Vs), one small meter per slot for a battle royale.
class HPMaters : public engine::Behaviour {
 public:
  static constexpr int kBattleRoyalSlots = 8;
  // Where each layout's meters end (canvas y): the stage shows below.
  static constexpr float kVsBottom = 144;
  static constexpr float kBattleRoyalBottom = 188;

  // Builds both layouts under `parent`; both stay hidden until Init.
  static HPMaters& Create(engine::Node& parent);

  // Throws core::ConsistencyError for a type without a layout (VsOnline passes VsLocal).
  void Init(core::Const::BattleType type, const std::vector<core::CharactorPtr>& charactors);
  void DeSelectAll();
  void Select(const std::vector<core::CharactorPtr>& charactors, const std::vector<const core::Charactor*>& selects);
  void RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors);

  HPMaterUI& VsP01Mater() const { return *vsP01Mater_; }
  HPMaterUI& VsP02Mater() const { return *vsP02Mater_; }
  const std::array<HPMaterUI*, kBattleRoyalSlots>& MaterUIs() const { return materUIs_; }
  engine::Node& Vs() const { return *vs_; }
  engine::Node& BattleRoyal() const { return *battleRoyal_; }

  void Start() override;

 private:
  void HideBoth();

  engine::Node* vs_ = nullptr;
  engine::Node* battleRoyal_ = nullptr;
  HPMaterUI* vsP01Mater_ = nullptr;
  HPMaterUI* vsP02Mater_ = nullptr;
  std::array<HPMaterUI*, kBattleRoyalSlots> materUIs_{};
  bool inited_ = false;
};

}  // namespace doodle::battle
