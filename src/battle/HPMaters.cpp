/*
 * Holds two sets of meters, a mirrored pair for duels and a grid of eight for battle royales, and
 * shows one set at a time. Create builds both up front; Init picks the set and fills it from the
 * fighters. The later battle royale calls pair fighter and slot by index, so they need the list in
 * the same order Init received.
 */
#include "battle/HPMaters.h"

#include <algorithm>
#include <string>

#include "core/ConsistencyError.h"

namespace doodle::battle {

using core::Const;

HPMaters& HPMaters::Create(engine::Node& parent) {
  engine::Node& root = parent.AddChild("HPMaters");
  root.fillParent = true;
  HPMaters& maters = root.AddComponent<HPMaters>();

  maters.vs_ = &root.AddChild("Vs");
  maters.vs_->fillParent = true;
  HPMaterDef p01;
  p01.name = "VsP01Mater";
  p01.rect = {32, 32, 520, 112};
  p01.charaImageSize = 100;
  maters.vsP01Mater_ = &HPMaterUI::Create(*maters.vs_, p01);
  HPMaterDef p02 = p01;
  p02.name = "VsP02Mater";
  // Repeats the left meter's margin of 32 on a 1280-wide canvas: 1280 - 32 - 520 = 728.
  p02.rect.x = 1280 - 32 - p02.rect.width;
  p02.mirrored = true;
  maters.vsP02Mater_ = &HPMaterUI::Create(*maters.vs_, p02);

  maters.battleRoyal_ = &root.AddChild("BattleRoyal");
  maters.battleRoyal_->fillParent = true;
  for (int i = 0; i < kBattleRoyalSlots; ++i) {
    HPMaterDef def;
    def.name = "MaterUI" + std::to_string(i);
    const float width = 296;
    // Four per row: slot 5 falls in column 1, row 1, at x 32 + 304 = 336 and y 24 + 84 = 108, and
    // ends at 188, the value of kBattleRoyalBottom.
    def.rect = {32 + static_cast<float>(i % 4) * (width + 8), 24 + static_cast<float>(i / 4) * 84, width, 80};
    def.charaImageSize = 64;
    def.barHeight = 16;
    def.nameFontSize = 16;
    def.wrapName = true;
    def.percentFontSize = 16;
    maters.materUIs_[static_cast<size_t>(i)] = &HPMaterUI::Create(*maters.battleRoyal_, def);
  }
  return maters;
}

// Runs before the controller initialises the meters (the controller starts later in the frame).
void HPMaters::Start() {
  // An Init that has already run keeps its layout on show.
  if (!inited_) HideBoth();
}

void HPMaters::HideBoth() {
  vs_->SetActive(false);
  battleRoyal_->SetActive(false);
}

void HPMaters::Init(Const::BattleType type, const std::vector<core::CharactorPtr>& charactors) {
  // Hiding first means an unsupported type throws with neither layout left on show.
  HideBoth();
  switch (type) {
    case Const::BattleType::BattleRoyal: {
      battleRoyal_->SetActive(true);
      // Fighters beyond the eight slots get no meter, and slots without a fighter are left as they
      // were.
      const size_t count = std::min(charactors.size(), materUIs_.size());
      for (size_t i = 0; i < count; ++i) materUIs_[i]->Init(charactors[i]->name, charactors[i]->GetSprite());
      break;
    }
    case Const::BattleType::VsLocal:
      vs_->SetActive(true);
      if (charactors.size() >= 2) {
        vsP01Mater_->Init(charactors[0]->name, charactors[0]->GetSprite());
        vsP02Mater_->Init(charactors[1]->name, charactors[1]->GetSprite());
      }
      break;
    default: throw core::ConsistencyError("そのtypeは非考慮：" + std::string(core::ToString(type)));
  }
  inited_ = true;
}

void HPMaters::RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors) {
  const size_t count = std::min(charactors.size(), materUIs_.size());
  for (size_t i = 0; i < count; ++i) materUIs_[i]->SetNextRate(charactors[i]->GetRemainHitPointRate());
}

void HPMaters::Select(const std::vector<core::CharactorPtr>& charactors,
                      const std::vector<const core::Charactor*>& selects) {
  const size_t count = std::min(charactors.size(), materUIs_.size());
  // Only adds marks; meters selected earlier keep theirs until DeSelectAll or Init clears them.
  for (size_t i = 0; i < count; ++i)
    if (std::find(selects.begin(), selects.end(), charactors[i].get()) != selects.end()) materUIs_[i]->Select();
}

void HPMaters::DeSelectAll() {
  for (HPMaterUI* meter : materUIs_) meter->DeSelect();
}

}  // namespace doodle::battle
