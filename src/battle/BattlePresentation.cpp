/*
 * Turns the calls of the fight's rules into clips, sounds, commentary, meters and popups. A landed
 * strike takes two calls: SelectMeter notes the struck character's hit points, and the later
 * SetDuelMeterRates shows what was lost since. A dodge comes from the stage instead, through the
 * hook given to Charas, while the clip runs. Both paths read playing_, the last valid clip
 * requested, to tell a special move from a plain one, and both add a record to shown_. Scene
 * objects may be null, and then their part of the show is left out.
 */
#include "battle/BattlePresentation.h"

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/HPMaters.h"
#include "battle/HitEffects.h"
#include "engine/AudioService.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/DamagePopup.h"

namespace doodle::battle {
using sceneutil::DamagePopup;

namespace {

// The dodged variants count too, so a special move that is evaded still gets the word "Miss" and
// not "Dodge".
bool IsSpecialMove(CharasAnimation animation) {
  switch (animation) {
    case CharasAnimation::AHissatsu:
    case CharasAnimation::AHissatsuBDodge:
    case CharasAnimation::BHissatsu:
    case CharasAnimation::BHissatsuADodge: return true;
    default: return false;
  }
}

// B… clips are the first figure's strikes, at the second figure.
bool StrikesFigure2(CharasAnimation animation) {
  // Relies on the order of the enum: the B strikes must stay together between these two values, or
  // ShowEvasion puts the word over the wrong figure.
  return animation >= CharasAnimation::BHissatsu && animation <= CharasAnimation::BRengekiADodge;
}

}  // namespace

BattlePresentation::BattlePresentation(Def def) : def_(def) {
  // The hook captures this, so the presentation has to outlive it or Charas::DropCallback has to
  // clear it first.
  if (def_.charas) def_.charas->SetOnDodge([this] { ShowEvasion(); });
}

engine::ui::TextValue BattlePresentation::MissText() { return engine::ui::MultilingualText{"ミス", "Miss"}; }
engine::ui::TextValue BattlePresentation::DodgeText() { return engine::ui::MultilingualText{"よけた", "Dodge"}; }

void BattlePresentation::PlayAnimation(CharasAnimation animation, Continuation onEnd) {
  // An Invalid request follows the clip already running, so the strike on record must stay as it
  // is.
  if (animation != CharasAnimation::Invalid) playing_ = animation;
  if (def_.audio && IsSpecialMove(animation)) def_.audio->PlaySe("special");
  // With no stage to wait for, the continuation runs inside this call, so the fight goes on
  // without clips.
  if (def_.charas)
    def_.charas->animationAndCallback(animation, std::move(onEnd));
  else
    onEnd();
}

void BattlePresentation::ShowCommentary(std::string_view text) {
  // Logged before the text object is tested, so the log is complete even without one.
  log_.emplace_back(text);
  if (def_.jikkyo) def_.jikkyo->SetText(std::string(text));
}

void BattlePresentation::ShowFigure(const StageFigure& figure, const core::CharactorPtr& charactor) {
  // A null character leaves the figure's earlier pictures in place.
  if (!charactor) return;
  if (figure.front) figure.front->picture = charactor->OmoteTexture();
  if (figure.back) figure.back->picture = charactor->UraTexture();
  if (figure.flash) figure.flash->ShowPicture(charactor->OmoteTexture());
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
  // Kept even when there are no meters, since later calls choose between duel and royale by it.
  duelMeters_ = type != core::Const::BattleType::BattleRoyal;
  if (def_.maters) def_.maters->Init(type, charactors);
}

void BattlePresentation::DeselectAllMeters() {
  if (def_.maters) def_.maters->DeSelectAll();
}

void BattlePresentation::SelectMeter(const std::vector<core::CharactorPtr>& charactors,
                                     const core::Charactor& selected) {
  if (def_.maters) def_.maters->Select(charactors, {&selected});
  // Holds the address and not a copy: the character must stay alive until SetDuelMeterRates. With
  // 100 hit points here and 70 there, the popup shows 30.
  struck_ = &selected;
  struckHitPointBefore_ = selected.hitPoint;
}

void BattlePresentation::SetDuelMeterRates(float player01Rate, float player02Rate) {
  if (def_.maters && duelMeters_) {
    def_.maters->VsP01Mater().SetNextRate(player01Rate);
    def_.maters->VsP02Mater().SetNextRate(player02Rate);
  }
  // Runs for a royale as well, where the rates above are ignored: this call also marks the moment
  // the blow has been counted.
  if (struck_) {
    SpawnDamage(*struck_, struckHitPointBefore_ - struck_->hitPoint);
    // Cleared so that a further update of the rates shows no second number for the same strike.
    struck_ = nullptr;
  }
}

engine::Vec2 BattlePresentation::PopupPlace(const StageFigure& figure, float height) const {
  // Popups are placed by their centre, so half the height lifts the lower edge to the top of the
  // figure. The callers test figure.node first.
  const engine::Rect body = figure.node->WorldRect();
  return {body.Center().x, body.y - height / 2};
}

void BattlePresentation::SpawnDamage(const core::Charactor& target, int32_t damage) {
  // Played before the figure is looked up, so a blow on a character who is not on stage is still
  // heard.
  if (def_.audio) def_.audio->PlaySe("hit");
  int index = 0;
  // Matches by address, so the rules must pass the same objects that SetFigures received.
  if (shown1_.get() == &target) index = 1;
  if (shown2_.get() == &target) index = 2;
  const StageFigure& figure = Figure(index);
  if (index == 0 || !figure.node) return;
  // The number takes the place of a word still over the figure (a dodged rush's last push).
  if (engine::Node* word = words_[static_cast<size_t>(index - 1)].Get()) word->Destroy();
  const bool special = IsSpecialMove(playing_);
  if (figure.flash) figure.flash->Flash(special);
  if (def_.shake) def_.shake->Shake(special);
  HitShown shown{HitShown::Kind::Damage, index, damage, special, {}};
  if (def_.popupLayer) {
    DamagePopup::Look look;
    look.pixelScale = special ? DamagePopup::kBigPixelScale : DamagePopup::kPixelScale;
    look.keepInside = def_.popupArea;
    // Spawned with height 0 because the size is known only afterwards. For a popup 64 high, the
    // move below asks for 80, which leaves a gap of 8 above the head.
    DamagePopup& popup = DamagePopup::Spawn(*def_.popupLayer, PopupPlace(figure, 0), damage, look);
    const engine::Node& node = popup.node();
    // Just above the head, now that its height is known.
    popup.MoveTo(PopupPlace(figure, node.size.y + 16));
    shown.popup = {node.position.x - node.size.x / 2, node.position.y - node.size.y / 2, node.size.x, node.size.y};
  }
  // Recorded even without a popup layer; the popup rectangle then stays empty.
  shown_.push_back(shown);
}

void BattlePresentation::ShowEvasion() {
  const bool special = IsSpecialMove(playing_);
  // Whatever lies outside the B range counts as a strike at figure 1.
  const int index = StrikesFigure2(playing_) ? 2 : 1;
  const StageFigure& figure = Figure(index);
  if (!figure.node) return;
  if (def_.audio) def_.audio->PlaySe("miss");
  HitShown shown{special ? HitShown::Kind::Miss : HitShown::Kind::Dodge, index, 0, special, {}};
  if (def_.popupLayer) {
    DamagePopup& popup =
        DamagePopup::SpawnWord(*def_.popupLayer, PopupPlace(figure, DamagePopup::kWordHeight + 16),
                               special ? MissText() : DodgeText(), engine::palette::Paper, def_.popupArea);
    const engine::Node& node = popup.node();
    // Remembered so that SpawnDamage can remove the word if a number follows it over the same
    // figure.
    words_[static_cast<size_t>(index - 1)] = node.Ref();
    shown.popup = {node.position.x - node.size.x / 2, node.position.y - node.size.y / 2, node.size.x, node.size.y};
  }
  shown_.push_back(shown);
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
