/*
 * Keeps one node for each living or flying unit and each unspent projectile, matched by serial
 * number. Sync walks the battle's lists, takes over the node of a thing already shown or makes a
 * new one, and destroys the nodes that nothing claimed. Place then copies a unit's physics
 * position, pose, depth, spin and life onto its node. Bind has to come first; until then Sync does
 * nothing.
 */
#include "strategy/scene/StrategyFieldView.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/Palette.h"
#include "engine/ui/Image.h"
#include "strategy/StrategyBattle.h"
#include "strategy/scene/StrategyArt.h"
#include "strategy/scene/StrategyLayout.h"

namespace doodle::strategy {

namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;

constexpr float kLifeBarHeight = 4;
constexpr float kShotSize = 24;

// A small lift or lunge for the clip playing, so a unit's action reads at a glance.
engine::Vec2 PoseOffset(const CharaForStrategy& unit) {
  const UnitClipTiming timing = TimingOf(unit.Clip());
  // A clip of length 0 stays at t = 0 and so has no offset. The cap at 1 holds a finished clip at
  // its end, where the sine is back to about 0 and the unit rests in its place.
  const float t = timing.length > 0 ? std::min(unit.ClipTime() / timing.length, 1.0f) : 0.0f;
  const float arc = std::sin(t * std::numbers::pi_v<float>);
  switch (unit.Clip()) {
    // Canvas y grows downwards, so a negative y lifts. The arc runs 0, 1, 0 over the clip: a move
    // is 6 px up at its middle and down again at its end.
    case UnitClip::Move: return {0, -6 * arc};
    case UnitClip::Attack: return {unit.VectorX() * 10 * arc, 0};
    case UnitClip::Dodge: return {-unit.VectorX() * 6 * arc, -4 * arc};
    case UnitClip::Damage: return {-unit.VectorX() * 4 * arc, 0};
    default: return {};
  }
}

}  // namespace

engine::Node& StrategyFieldView::MakeUnit(const CharaForStrategy& unit) {
  engine::Node& node = unitLayer_->AddChild(unit.IsBoss() ? "Boss" : "Unit");
  // Physics size to pixels: a half size of 0.4 m gives 0.4 × 2 × 62.5 = 50 px.
  const float side = unit.Def().halfSize.x * 2 * layout::kPixelsPerMetre;
  node.size = {side, side};
  node.pivot = {0.5f, 0.5f};
  // Place finds the parts by index, body as child 0 and life bar as child 1 with its fill as child
  // 0, so this order of creation must stay.
  engine::Node& body = node.AddChild("Body");
  body.SetRect(0, 0, side, side);
  auto& picture = body.AddComponent<ui::Image>(unit.GetCharactor()->OmoteTexture());
  picture.integerScale = false;
  picture.flipX = unit.GetSide() == Side::Right;
  engine::Node& bar = node.AddChild("LifeBar");
  bar.SetRect(4, side + 2, side - 8, kLifeBarHeight);
  bar.AddComponent<ui::Image>(palette::Ink);
  engine::Node& fill = bar.AddChild("LifeBarFill");
  fill.SetRect(0, 0, side - 8, kLifeBarHeight);
  fill.AddComponent<ui::Image>(StrategyArt::SideColor(unit.GetSide()));
  return node;
}

void StrategyFieldView::Place(const CharaForStrategy& unit, Shown& shown) {
  engine::Node* node = shown.node.Get();
  if (!node) return;
  const engine::Vec2 p = battle_->World().Position(unit.Body());
  engine::Vec2 at = layout::ToCanvas(WorldPos{p.x, p.y, unit.Depth()});
  if (!unit.IsDead()) {
    // Only a living unit is posed; a dead one follows its physics body alone.
    at = at + PoseOffset(unit);
    // Idle units bob by one interface pixel, each on its own beat.
    if (unit.Clip() == UnitClip::Idle) at.y -= static_cast<float>(((battle_->Frames() / 20) + unit.Id().serial) % 2);
  }
  node->position = at;
  const float grow = layout::DepthScale(unit.Depth());
  const float turn = std::cos(unit.Spin());
  // The spin is faked by squeezing the width by its cosine: at 60° the picture is half as wide.
  // The floor of 0.1 keeps an edge-on unit from vanishing.
  node->scale = {grow * std::max(std::abs(turn), 0.1f), grow};
  // Physics gives radians with y upwards, the node takes degrees with y downwards, hence the
  // factor and the minus sign.
  node->rotation = -battle_->World().Angle(unit.Body()) * 180.0f / std::numbers::pi_v<float>;

  engine::Node& body = node->Child(0);
  auto* picture = body.GetComponent<ui::Image>();
  const bool back = turn < 0;
  // A negative cosine means the back is showing. The picture is swapped only when the side
  // changes.
  if (back != shown.back) {
    shown.back = back;
    picture->picture = back ? unit.GetCharactor()->UraTexture() : unit.GetCharactor()->OmoteTexture();
  }
  picture->color = unit.Clip() == UnitClip::Damage ? palette::Rose : palette::White;
  engine::Node& fill = node->Child(1).Child(0);
  // The full width is the node's size less the 4 px inset at each end, as in MakeUnit: a 50 px
  // unit at half life shows 42 × 0.5 = 21 px.
  fill.size.x = (node->size.x - 8) * unit.GetCharactor()->GetRemainHitPointRate();
  node->Child(1).SetActive(!unit.IsDead());
  // `flying` lets this happen once per unit; without it, several dead units would keep changing
  // places in front of each other on every Sync.
  if (unit.IsDead() && !shown.flying) {
    // Flying towards the camera: in front of everything on the lane.
    shown.flying = true;
    node->SetAsLastSibling();
  }
}

void StrategyFieldView::Sync() {
  if (!battle_ || !unitLayer_) return;
  ++generation_;
  std::unordered_map<uint64_t, Shown> next;
  next.reserve(battle_->Units().size());
  for (const auto& unit : battle_->Units()) {
    // A destroyed unit is not carried into `next`, so its node stays behind in units_ and is
    // removed below.
    if (unit->IsDestroyed()) continue;
    const uint64_t serial = unit->Id().serial;
    auto found = units_.find(serial);
    Shown shown;
    if (found != units_.end()) {
      // The copy keeps the `flying` and `back` flags with the node. Erasing the old entry is what
      // marks the unit as still present.
      shown = found->second;
      units_.erase(found);
    } else {
      shown.node = MakeUnit(*unit).Ref();
    }
    Place(*unit, shown);
    next.emplace(serial, shown);
  }
  // Whatever is left in the old map was not claimed in this pass.
  for (auto& [serial, gone] : units_)
    if (engine::Node* node = gone.node.Get()) node->Destroy();
  units_.swap(next);

  // Shots go through the same claim and sweep as units, in a map of their own, so their serials
  // need not differ from those of units.
  std::unordered_map<uint64_t, engine::NodeRef> shots;
  for (const Hissatsu& shot : battle_->Shots()) {
    if (shot.spent) continue;
    engine::NodeRef ref;
    if (auto found = shots_.find(shot.serial); found != shots_.end()) {
      ref = found->second;
      shots_.erase(found);
    } else {
      engine::Node& node = unitLayer_->AddChild("Hissatsu");
      node.size = {kShotSize, kShotSize};
      node.pivot = {0.5f, 0.5f};
      auto& image = node.AddComponent<ui::Image>(StrategyArt::Disk());
      image.integerScale = false;
      image.color = StrategyArt::HueColor(shot.hue);
      ref = node.Ref();
    }
    if (engine::Node* node = ref.Get()) {
      const engine::Vec2 p = battle_->World().Position(shot.body);
      // Shots are placed without a depth, so they get neither the rise nor the growth that units
      // have.
      node->position = layout::ToCanvas(p.x, p.y);
    }
    shots.emplace(shot.serial, ref);
  }
  for (auto& [serial, gone] : shots_)
    if (engine::Node* node = gone.Get()) node->Destroy();
  shots_.swap(shots);
}

}  // namespace doodle::strategy
