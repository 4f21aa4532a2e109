#include "battle/BattlePresentation.h"

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/DamagePopup.h"
#include "battle/HPMaters.h"
#include "engine/AudioService.h"
#include "engine/Node.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace doodle::battle {

namespace {

bool IsSpecialMove(CharasAnimation animation) {
  switch (animation) {
    case CharasAnimation::AHissatsu:
    case CharasAnimation::AHissatsuBDodge:
    case CharasAnimation::BHissatsu:
    case CharasAnimation::BHissatsuADodge: return true;
    default: return false;
  }
}

}  // namespace

void BattlePresentation::PlayAnimation(CharasAnimation animation, Continuation onEnd) {
  if (def_.audio && IsSpecialMove(animation)) def_.audio->PlaySe("special");
  if (def_.charas)
    def_.charas->animationAndCallback(animation, std::move(onEnd));
  else
    onEnd();
}

void BattlePresentation::ShowCommentary(std::string_view text) {
  log_.emplace_back(text);
  if (def_.jikkyo) def_.jikkyo->SetText(std::string(text));
}

void BattlePresentation::ShowFigure(const StageFigure& figure, const core::CharactorPtr& charactor) {
  if (!charactor) return;
  if (figure.front) figure.front->picture = charactor->OmoteTexture();
  if (figure.back) figure.back->picture = charactor->UraTexture();
  if (figure.effect) {
    engine::Color tint = engine::ui::ColorPicker::FromHsv(charactor->hissatsuwazaColor, 1, 1);
    tint.a = 0.6f;
    figure.effect->color = tint;
  }
}

void BattlePresentation::SetFigures(const core::CharactorPtr& first, const core::CharactorPtr& second) {
  shown1_ = first;
  shown2_ = second;
  ShowFigure(def_.figure1, first);
  ShowFigure(def_.figure2, second);
}

void BattlePresentation::InitMeters(core::Const::BattleType type, const std::vector<core::CharactorPtr>& charactors) {
  duelMeters_ = type != core::Const::BattleType::BattleRoyal;
  if (def_.maters) def_.maters->Init(type, charactors);
}

void BattlePresentation::DeselectAllMeters() {
  if (def_.maters) def_.maters->DeSelectAll();
}

void BattlePresentation::SelectMeter(const std::vector<core::CharactorPtr>& charactors,
                                     const core::Charactor& selected) {
  if (def_.maters) def_.maters->Select(charactors, {&selected});
  struck_ = &selected;
  struckHitPointBefore_ = selected.hitPoint;
}

void BattlePresentation::SetDuelMeterRates(float player01Rate, float player02Rate) {
  if (def_.maters && duelMeters_) {
    def_.maters->VsP01Mater().SetNextRate(player01Rate);
    def_.maters->VsP02Mater().SetNextRate(player02Rate);
  }
  if (struck_) {
    SpawnDamage(*struck_, struckHitPointBefore_ - struck_->hitPoint);
    struck_ = nullptr;
  }
}

void BattlePresentation::SpawnDamage(const core::Charactor& target, int32_t damage) {
  if (def_.audio) def_.audio->PlaySe("hit");
  const StageFigure* figure = nullptr;
  if (shown1_.get() == &target) figure = &def_.figure1;
  if (shown2_.get() == &target) figure = &def_.figure2;
  if (!figure || !figure->node || !def_.popupLayer) return;
  const engine::Node& node = *figure->node;
  const engine::Vec2 above{node.position.x + (0.5f - node.pivot.x) * node.size.x,
                           node.position.y - node.pivot.y * node.size.y - 8};
  DamagePopup::Spawn(*def_.popupLayer, above, damage, core::Const::DamageType::Invalid);
  ++popupCount_;
}

void BattlePresentation::RefreshAllBattleRoyal(const std::vector<core::CharactorPtr>& charactors) {
  if (def_.maters && !duelMeters_) def_.maters->RefreshAllBattleRoyal(charactors);
}

void BattlePresentation::OnDuelFinished(const DuelResult& result) {
  if (def_.audio) {
    def_.audio->StopMusic();
    def_.audio->SetPitch(1);
    def_.audio->PlaySe("victory");
  }
  if (onDuelFinished) onDuelFinished(result);
}

void BattlePresentation::OnRoyaleFinished(const RoyaleResult& result) {
  if (onRoyaleFinished) onRoyaleFinished(result);
}

}  // namespace doodle::battle
