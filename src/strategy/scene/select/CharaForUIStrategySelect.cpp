#include "strategy/scene/select/CharaForUIStrategySelect.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::strategy {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;

namespace {

// The pixel font's cells: ASCII half the size, every other letter (the ellipsis too) the whole size.
float CellWidth(unsigned char lead, int size) { return lead < 0x80 ? size / 2.0f : static_cast<float>(size); }

// A slot has room for one line: a long name is cut where the rest and the ellipsis still fit, so it
// never leaves the slot or shrinks below the size its neighbours are drawn at.
std::string OneLine(const std::string& name, const engine::NodeRef& text) {
  const engine::Node* node = text.Get();
  const auto* label = node ? node->GetComponent<ui::Text>() : nullptr;
  if (!label) return name;
  const float room = node->size.x;
  const int size = label->fontSize;
  float width = 0;
  for (unsigned char c : name)
    if ((c & 0xC0) != 0x80) width += CellWidth(c, size);
  if (width <= room) return name;
  const float kept = room - CellWidth(0xE2, size);
  float used = 0;
  size_t cut = 0;
  for (size_t i = 0; i < name.size();) {
    size_t next = i + 1;
    while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
    const float w = CellWidth(static_cast<unsigned char>(name[i]), size);
    if (used + w > kept) break;
    used += w;
    cut = next;
    i = next;
  }
  return name.substr(0, cut) + "…";
}

}  // namespace

CharaForUIStrategySelect& CharaForUIStrategySelect::Create(engine::Node& parent, std::string name, engine::Rect rect,
                                                           Look look) {
  ui::Button& button = layout::AddButton(parent, name, rect, "");
  engine::Node& node = button.node();
  auto& slot = node.AddComponent<CharaForUIStrategySelect>();
  slot.Button = node.Ref();
  // Inside the button's outline, under the picture: the slot glows while it is the one to fill.
  // Pink like the draw button that fills it; not gold, the keyboard's focus ring is, and it must
  // still show round the slot to fill.
  slot.Selected =
      layout::AddPanel(node, name + "/Selected", {4, 4, rect.width - 8, rect.height - 8}, palette::Rose, layout::kFlat)
          .Ref();
  // One line each for the name and the cost, a gap between them so neither touches the other.
  constexpr float kLine = 18, kGap = 2;
  const float textHeight = look.withCost ? 2 * kLine + kGap : kLine;
  const float picture = std::max(16.0f, std::min(rect.width - 12, rect.height - textHeight - 12));
  auto& image = layout::AddImage(node, name + "/Image", {(rect.width - picture) / 2, 6, picture, picture});
  slot.Image = image.node().Ref();
  const float nameY = 6 + picture + 2;
  auto& nameText = layout::AddText(node, name + "/Name", {6, nameY, rect.width - 12, kLine}, "", look.nameFontSize);
  nameText.wrap = false;
  slot.NameText = nameText.node().Ref();
  if (look.withCost)
    slot.CostText =
        layout::AddText(node, name + "/Cost", {6, nameY + kLine + kGap, rect.width - 12, kLine}, "", 16).node().Ref();
  engine::Node& mark = layout::AddPanel(node, name + "/Zokusei", {rect.width - 20, 6, 14, 14}, palette::White,
                                        {.outlined = true, .shadedBottom = false});
  slot.ZokuseiIcon = mark.Ref();
  slot.ZokuseiImage = mark.Ref();
  slot.Set(nullptr);
  slot.DeSelect();
  return slot;
}

void CharaForUIStrategySelect::Replace(std::function<void()> press) { layout::SetOnClick(Button, std::move(press)); }

void CharaForUIStrategySelect::Init(core::CharactorPtr charactor, std::function<void(core::CharactorPtr)> onClick,
                                    bool isChoosed) {
  Replace([this, onClick = std::move(onClick)] {
    if (onClick) onClick(_charactor);
    Select();
  });
  if (isChoosed) DeSelect();
  Set(std::move(charactor));
}

void CharaForUIStrategySelect::Init(core::CharactorPtr charactor, std::function<void(int)> onClick, bool isChoosed) {
  Replace([this, onClick = std::move(onClick)] {
    if (onClick) onClick(static_cast<int>(node().SiblingIndex()));
    Select();
  });
  if (isChoosed) DeSelect();
  Set(std::move(charactor));
}

void CharaForUIStrategySelect::Set(core::CharactorPtr charactor) {
  if (!charactor) {
    shown_ = false;
    layout::SetText(NameText, "");
    layout::SetText(CostText, "");
    if (auto* image = layout::Component<ui::Image>(Image)) image->picture = nullptr;
    layout::SetActive(Image, false);
    layout::SetActive(ZokuseiIcon, false);
    return;
  }
  _charactor = std::move(charactor);
  shown_ = true;
  if (Status s = _charactor->Init(); !s)
    engine::Log::Warning("team slot \"" + _charactor->name + "\": the picture cannot be shown: " + s.message());
  layout::SetText(NameText, OneLine(_charactor->name, NameText));
  // Labelled: a bare number beside the name says nothing to a new player.
  layout::SetText(CostText, layout::Both("コスト" + std::to_string(_charactor->GetCost()),
                                         "Cost " + std::to_string(_charactor->GetCost())));
  if (auto* image = layout::Component<ui::Image>(Image)) image->picture = _charactor->GetSprite().texture;
  layout::SetActive(Image, _charactor->IsInited());
  layout::SetActive(ZokuseiIcon, _charactor->IsInited());
  if (_charactor->IsInited())
    if (auto* mark = layout::Component<ui::Panel>(ZokuseiImage)) mark->fill = _charactor->GetZokuseiColor();
}

core::CharactorPtr CharaForUIStrategySelect::GetCharactor() const {
  if (!shown_ || !_charactor) return nullptr;
  return std::make_shared<core::Charactor>(*_charactor);
}

void CharaForUIStrategySelect::Click() {
  if (auto* button = layout::Component<ui::Button>(Button)) button->Click();
}

void CharaForUIStrategySelect::Select() { layout::SetActive(Selected, true); }
void CharaForUIStrategySelect::DeSelect() { layout::SetActive(Selected, false); }

bool CharaForUIStrategySelect::IsSelected() const {
  engine::Node* highlight = Selected.Get();
  return highlight && highlight->activeSelf();
}

void CharaForUIStrategySelect::SetInteractable(bool interactable) { layout::SetInteractable(Button, interactable); }

}  // namespace doodle::strategy
