/*
 * Shows a fighter as a picture with a hit point bar and plays its animations as coroutines. Attack
 * lunges at the target and then starts DamageSequence on it, handing over onStrike, which runs
 * once the target has been knocked back. FinishDamage is the second half of a hit: it relies on
 * the rest_ that DamageSequence recorded, and either returns the fighter there or fades it out
 * before calling onEnd. Node references are looked up again after waits, since nodes may be
 * destroyed meanwhile.
 */
#include "samepicture/BattleCharactor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Palette.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/DamagePopup.h"

namespace doodle::samepicture {
namespace {

namespace palette = engine::palette;
using engine::Vec2;

// Coinciding points give a zero vector instead of a division by zero. From (0, 0) to (3, 4) the
// length is 5 and the result (0.6, 0.8).
Vec2 UnitFrom(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const float length = std::hypot(d.x, d.y);
  return length > 0 ? d * (1.0f / length) : Vec2{};
}

}  // namespace

BattleCharactor& BattleCharactor::Create(engine::Node& parent, std::string name, engine::Rect rect,
                                         engine::Node& effects, Defer defer) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.SetRect(rect);
  auto& fighter = node.AddComponent<BattleCharactor>();
  engine::Node& body = node.AddChild("Image");
  // The picture leaves the lowest 20 units free, 16 for the bar and 4 as a gap. In a rect 100 high
  // it ends at 80 and the bar runs from 84 to 100.
  body.SetRect(0, 0, rect.width, rect.height - 20);
  fighter.image_ = &body.AddComponent<engine::ui::Image>();
  fighter.hpMater_ = &HpMater::Create(node, {8, rect.height - 16, rect.width - 16, 16});
  fighter.effects_ = effects.Ref();
  fighter.defer_ = std::move(defer);
  return fighter;
}

// Null is allowed and gives no picture and an empty bar. OmoteTexture is used when the sprite has
// no texture.
void BattleCharactor::Init(core::CharactorPtr charactor) {
  charactor_ = std::move(charactor);
  image_->picture = charactor_ ? charactor_->GetSprite().texture : nullptr;
  if (!image_->picture && charactor_) image_->picture = charactor_->OmoteTexture();
  hpMater_->Set(charactor_ ? charactor_->GetRemainHitPointRate() : 0);
}

Vec2 BattleCharactor::Centre() const { return node().WorldRect().Center(); }

// Without a defer_ the continuation runs at once, inside the sequence that called this.
void BattleCharactor::Later(core::Continuation next) {
  if (defer_)
    defer_(std::move(next));
  else
    next();
}

void BattleCharactor::Attack(BattleCharactor& target, bool isHissatsu, core::Continuation onStrike) {
  // Two sequences moving the same node would add up, so whatever still runs on this fighter is
  // stopped first.
  StopAllSequences();
  StartSequence(AttackSequence(target.node().Ref(), isHissatsu, std::move(onStrike)));
}

engine::Sequence BattleCharactor::AttackSequence(engine::NodeRef target, bool isHissatsu, core::Continuation onStrike) {
  const Vec2 start = node().position;
  const float moveAmount = node().size.x / 2;
  co_await engine::NextFrame{};
  engine::Node* targetNode = target.Get();
  const Vec2 direction = targetNode ? UnitFrom(Centre(), targetNode->WorldRect().Center()) : Vec2{};
  rest_ = node().position;

  engine::NodeRef flourish;
  if (engine::Node* layer = effects_.Get()) {
    const engine::Rect at = node().WorldRect();
    engine::Node& pop = layer->AddChild("AttackEmphasis");
    // Half as large again and shifted by a quarter of the size, so it stays centred: a fighter 100
    // wide at x 200 gets a copy 150 wide at x 175.
    pop.SetRect(at.x - at.width * 0.25f, at.y - at.height * 0.25f, at.width * 1.5f, at.height * 1.5f);
    auto& image = pop.AddComponent<engine::ui::Image>(image_->picture);
    image.integerScale = false;
    pop.alpha = 0.5f;
    flourish = pop.Ref();
  }
  co_await engine::Seconds{0.2f};
  if (engine::Node* pop = flourish.Get()) pop->Destroy();

  if (isHissatsu) {
    engine::NodeRef bubble;
    if (engine::Node* layer = effects_.Get()) {
      const engine::Rect at = node().WorldRect();
      engine::Node& panel = layer->AddChild("HissatsuFukidashi");
      // Above the fighter but inside its own area, clear of the player's header and the others.
      const engine::Rect area = node().parent() ? node().parent()->WorldRect()
                                                : engine::Rect{0, 0, engine::kCanvasWidth, engine::kCanvasHeight};
      // 328 is the bubble's width of 320 plus a margin of 8. The inner max keeps the upper bound
      // from falling below the lower one, which std::clamp requires: in an area 300 wide at x 0
      // the bound would be -28 and becomes 8.
      panel.SetRect(std::clamp(at.x - 40, area.x + 8, std::max(area.x + 8, area.Right() - 328)),
                    std::max(at.y - 56, area.y), 320, 56);
      panel.AddComponent<engine::ui::Panel>(palette::Gold).raycastTarget = false;
      // Needs the charactor set by Init. A missing name and an empty one both lead to the general
      // text below.
      const std::string move = charactor_->hissatsuwazaName.value_or(std::string());
      auto& text = panel.AddChild("text").AddComponent<engine::ui::Text>(
          move.empty() ? engine::ui::TextValue(engine::ui::MultilingualText{"ひっさつ！", "Special!"})
                       : engine::ui::TextValue(move),
          32);
      text.node().SetRect(8, 4, 304, 48);
      bubble = panel.Ref();
    }
    engine().audio().PlaySe("special");
    co_await engine::Seconds{2.0f};
    if (engine::Node* panel = bubble.Get()) panel->Destroy();
  }

  // Steps follow the frame time, so the distance is only roughly moveAmount: at 0.03 s a frame
  // there are four steps of 0.3, or 1.2 times as far. That is why the way back starts from the
  // position actually reached.
  for (float elapsed = 0; elapsed <= 0.1f; elapsed += time().deltaTime) {
    node().position = node().position + direction * (moveAmount * time().deltaTime / 0.1f);
    co_await engine::NextFrame{};
  }
  const Vec2 lunged = node().position;
  if (engine::Node* t = target.Get())
    if (auto* fighter = t->GetComponent<BattleCharactor>(); fighter && !t->IsDestroyPending()) {
      // Ends the target's own animation, so that the knockback alone moves it.
      fighter->StopAllSequences();
      fighter->StartSequence(fighter->DamageSequence(Centre(), std::move(onStrike)));
    }
  if (onStrike) Later(std::move(onStrike));  // the target is gone: the battle goes on regardless

  for (float elapsed = 0; elapsed <= 0.1f; elapsed += time().deltaTime) {
    node().position = rest_ + (lunged - rest_) * (1.0f - elapsed / 0.1f);
    co_await engine::NextFrame{};
  }
  // The loop stops short of the end: with frames of 0.04 s its last step, at 0.08, leaves a fifth
  // of the way. Setting the position taken at the beginning removes that remainder.
  node().position = start;
}

engine::Sequence BattleCharactor::DamageSequence(Vec2 attackerCentre, core::Continuation onStrike) {
  const float moveAmount = node().size.x / 2;
  co_await engine::NextFrame{};
  const Vec2 direction = UnitFrom(attackerCentre, Centre());
  attackerCentre_ = attackerCentre;
  // Taken before the knockback. The node stays displaced after this sequence, and FinishSequence
  // uses rest_ to bring it back.
  rest_ = node().position;
  flashing_ = true;
  engine().audio().PlaySe("hit");
  for (float elapsed = 0; elapsed <= 0.05f; elapsed += time().deltaTime) {
    node().position = node().position + direction * (moveAmount * time().deltaTime / 0.05f);
    co_await engine::NextFrame{};
  }
  co_await engine::Seconds{DAMAGE_WAIT_SECONDS};
  flashing_ = false;
  Later(std::move(onStrike));
}

void BattleCharactor::FinishDamage(int32_t damage, bool destroyed, core::Continuation onEnd) {
  StartSequence(FinishSequence(damage, destroyed, std::move(onEnd)));
}

engine::Sequence BattleCharactor::FinishSequence(int32_t damage, bool destroyed, core::Continuation onEnd) {
  // The bar reads the charactor's current hit points, so the damage must be applied to it before
  // FinishDamage is called. The damage argument only feeds the popup.
  hpMater_->Set(charactor_->GetRemainHitPointRate());
  if (engine::Node* layer = effects_.Get()) {
    const engine::Rect at = node().WorldRect();
    // Two UI pixels a font pixel: the board's quarters are too small for the duel's digits.
    sceneutil::DamagePopup::Look look;
    look.pixelScale = 8;
    sceneutil::DamagePopup::Spawn(*layer, {at.Center().x, at.y + 24}, damage, look);
  }
  if (!destroyed) {
    const Vec2 knocked = node().position;
    for (float elapsed = 0; elapsed <= 0.03f; elapsed += time().deltaTime) {
      node().position = rest_ + (knocked - rest_) * (1.0f - elapsed / 0.03f);
      co_await engine::NextFrame{};
    }
    node().position = rest_;
    // The pause before onEnd gives the player time to read the number.
    co_await engine::Seconds{0.4f};
    Later(std::move(onEnd));
    co_return;
  }
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  for (float elapsed = 0; elapsed < 0.4f; elapsed += time().deltaTime) {
    node().alpha = 1.0f - elapsed / 0.4f;
    co_await engine::NextFrame{};
  }
  // Handed on before Destroy because Later reads the member defer_; nothing may use this fighter
  // after the last line.
  Later(std::move(onEnd));
  node().Destroy();
}

void BattleCharactor::Update(float) {
  // The hit flash: the picture blinks white every few frames while it lasts.
  if (!flashing_) {
    image_->color = palette::White;
    return;
  }
  // A cycle lasts 8 frames: 0 to 3 draw at quarter opacity, 4 to 7 in full.
  flashFrames_ = (flashFrames_ + 1) % 8;
  image_->color = flashFrames_ < 4 ? palette::WithAlpha(palette::White, 0.25f) : palette::White;
}

}  // namespace doodle::samepicture
