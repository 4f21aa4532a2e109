/*
 * Builds and fills one card of the scout screen. Create lays out the button and its children and
 * keeps node references to them; Init then puts a character's picture, colour, name and cost into
 * those nodes and sets the press handler. Create has to run first, since Init reaches the parts
 * through the stored references.
 */
#include "strategy/online/scene/ScoutCharaButtton.h"

#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"

namespace doodle::strategy::online {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

ScoutCharaButtton& ScoutCharaButtton::Create(engine::Node& parent, std::string name, engine::Rect rect) {
  auto& button = layout::AddButton(parent, name, rect, "");
  const std::string prefix = name;
  button.fill = palette::Paper;
  engine::Node& node = button.node();
  auto& self = node.AddComponent<ScoutCharaButtton>();
  self._button = node.Ref();
  // A square picture with a margin of 16 on both sides: a width of 184 gives 152, so the name
  // starts at 168 and the cost at 212.
  const float side = rect.width - 32;
  self._image = layout::AddImage(node, prefix + "/Image", {16, 16, side, side}).node().Ref();
  self._typeIconImage = layout::AddImage(node, prefix + "/Type", {rect.width - 40, 8, 28, 28}).node().Ref();
  self._nameText = layout::AddText(node, prefix + "/Name", {8, side + 16, rect.width - 16, 40}, "", 16).node().Ref();
  // What the scouted one would take to summon: the one number a player can weigh here.
  self._costText = layout::AddText(node, prefix + "/Cost", {8, side + 60, rect.width - 16, 24}, "", 16).node().Ref();
  return self;
}

void ScoutCharaButtton::Init(core::CharactorPtr charactor, std::function<void(const core::CharactorPtr&)> onClick) {
  // charactor must not be null, as it is used below without a check.
  charactor_ = std::move(charactor);
  // A failed decode is logged and the card is still filled in.
  if (!charactor_->IsInited())
    if (Status s = charactor_->Init(); !s) engine::Log::Warning("scout \"" + charactor_->name + "\": " + s.message());
  if (auto* image = layout::Component<ui::Image>(_image)) image->picture = charactor_->GetSprite().texture;
  if (auto* type = layout::Component<ui::Image>(_typeIconImage)) type->color = charactor_->GetZokuseiColor();
  layout::SetText(_nameText, charactor_->name);
  const std::string cost = std::to_string(charactor_->GetCost());
  layout::SetText(_costText, layout::Both("コスト" + cost, "Cost " + cost));
  // The handler holds its own pointer and so does not depend on this component.
  core::CharactorPtr chosen = charactor_;
  layout::SetOnClick(_button, [chosen, onClick = std::move(onClick)] {
    if (onClick) onClick(chosen);
  });
}

}  // namespace doodle::strategy::online
