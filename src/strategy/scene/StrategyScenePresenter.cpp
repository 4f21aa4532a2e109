/*
 * Turns battle events into popups and sounds. Events with a world position are converted to canvas
 * coordinates and drawn on the popup layer, while the countdown and the end display use fixed
 * places on the banner layer. Either layer or the audio service may be null, and only that part is
 * then skipped. The hit and special sounds are held back by flags that NextFrame clears, so it has
 * to be called once a frame or each would play just once.
 */
#include "strategy/scene/StrategyScenePresenter.h"

#include <string>

#include "engine/Palette.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/DamagePopup.h"
#include "strategy/scene/StrategyArt.h"
#include "strategy/scene/StrategyLayout.h"
#include "strategy/scene/StrategyPopup.h"

namespace doodle::strategy {

namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
using DamageType = core::Const::DamageType;
using Motion = StrategyPopup::Motion;

ui::Text& AddText(engine::Node& node, std::string text, int size, engine::Color color) {
  auto& label = node.AddComponent<ui::Text>(std::move(text), size);
  label.color = color;
  label.shadow = true;
  label.wrap = false;
  return label;
}

}  // namespace

void StrategyScenePresenter::ShowDamage(int32_t damage, WorldPos at, DamageType type) {
  // Counted before the layer check, so the total also rises when no number is drawn.
  ++damageNumbers_;
  if (!playedHit_ && def_.audio) def_.audio->PlaySe("hit");
  playedHit_ = true;
  if (!def_.popupLayer) return;
  engine::Vec2 p = layout::ToCanvas(at);
  p.y -= 40;
  StrategyPopup& popup = StrategyPopup::Spawn(*def_.popupLayer, "DamageText", p, {128, 32}, 0.9f, Motion::Fall);
  AddText(popup.node(), std::to_string(damage), 32, sceneutil::DamagePopup::ColorOf(type));
  // A type of Invalid gets the bare number. Of the others, Batsugun gets the strong label and the
  // rest share the weak one.
  if (type == DamageType::Invalid) return;
  engine::Node& mark = popup.node().AddChild(type == DamageType::Batsugun ? "Batsugun" : "Imaichi");
  mark.SetRect(-16, -24, 160, 24);
  const bool super = type == DamageType::Batsugun;
  AddText(mark, def_.japanese ? (super ? "ばつぐん!" : "いまいち") : (super ? "Super!" : "Weak"), 16,
          super ? palette::Gold : palette::Sky);
}

void StrategyScenePresenter::ShowHissatsuBubble(std::string_view text, WorldPos at) {
  if (!playedSpecial_ && def_.audio) def_.audio->PlaySe("special");
  playedSpecial_ = true;
  if (!def_.popupLayer) return;
  engine::Vec2 p = layout::ToCanvas(at);
  p.y -= 24;
  StrategyPopup& popup = StrategyPopup::Spawn(*def_.popupLayer, "HissatsuFukidashi", p, {224, 40}, 1.1f, Motion::Rise);
  auto& panel = popup.node().AddComponent<ui::Panel>(palette::Paper);
  // The bubble lies over the field, so it must not catch touches meant for what is under it.
  panel.raycastTarget = false;
  engine::Node& label = popup.node().AddChild("HissatsuFukidashiText");
  label.SetRect(8, 4, 208, 32);
  // The text is copied into a string because the label lives on for about a second, longer than
  // the caller's view has to stay valid.
  auto& t = label.AddComponent<ui::Text>(std::string(text), 16);
  t.color = palette::Ink;
}

void StrategyScenePresenter::ShowEffect(StrategyEffect effect, WorldPos at, float hue) {
  if (!def_.popupLayer) return;
  const bool big = effect == StrategyEffect::CastleHit || effect == StrategyEffect::ShotHit;
  const float size = big ? 48 : 24;
  // The life equals the popup's fade time, so a spark starts fading at once instead of holding
  // full strength first.
  StrategyPopup& popup =
      StrategyPopup::Spawn(*def_.popupLayer, "HitEffect", layout::ToCanvas(at), {size, size}, 0.25f, Motion::Stay);
  auto& image = popup.node().AddComponent<ui::Image>(StrategyArt::Disk());
  image.integerScale = false;
  // The hue matters for shots alone; the other effects ignore it and use fixed colours.
  image.color = effect == StrategyEffect::ShotFired || effect == StrategyEffect::ShotHit ? StrategyArt::HueColor(hue)
                : effect == StrategyEffect::CastleHit                                    ? palette::Gold
                                                                                         : palette::White;
}

void StrategyScenePresenter::ShowCountDown(int index, int count) {
  if (!def_.bannerLayer) return;
  // The last index shows the heat-up text instead of a number. With a count of 4, indexes 0, 1 and
  // 2 show 3, 2 and 1, and index 3 shows the text for longer.
  const bool last = index + 1 >= count;
  StrategyPopup& popup =
      StrategyPopup::Spawn(*def_.bannerLayer, "CountDown", {640, 300}, {640, 96}, last ? 1.6f : 0.9f, Motion::Stay);
  const std::string text = last ? (def_.japanese ? "ヒートアップ！" : "HEAT UP!") : std::to_string(count - 1 - index);
  AddText(popup.node(), text, 64, last ? palette::Fire : palette::White);
}

void StrategyScenePresenter::ShowEndDisp() {
  if (!def_.bannerLayer) return;
  // The huge life keeps this popup from expiring during play; it stays until its node is removed
  // from outside.
  StrategyPopup& popup = StrategyPopup::Spawn(*def_.bannerLayer, "EndDisp", {640, 300}, {560, 128}, 1e9f, Motion::Stay);
  popup.node().AddComponent<ui::Panel>(palette::Gold).raycastTarget = false;
  engine::Node& label = popup.node().AddChild("EndDispText");
  label.SetRect(0, 16, 560, 96);
  AddText(label, def_.japanese ? "しゅうりょう！" : "FINISH!", 64, palette::White);
}

void StrategyScenePresenter::PlayMusic() {
  if (def_.audio) def_.audio->PlayMusic("strategy");
}

void StrategyScenePresenter::SetMusicPitch(float pitch) {
  if (def_.audio) def_.audio->SetPitch(pitch);
}

void StrategyScenePresenter::StopMusic() {
  if (def_.audio) def_.audio->StopMusic();
}

}  // namespace doodle::strategy
