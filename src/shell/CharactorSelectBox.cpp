/*
 * Builds and drives a slot with two states: empty, offering the draw and choose buttons, or
 * filled, showing a picture, a name and a clear button. Create lays out the children for both
 * states and leaves the slot empty; the shorter Init overloads forward to the longest one, which
 * connects the buttons and picks the state. ShowEmpty and ShowCharactor switch the children and
 * _charactor together, so the display and GetCharactor agree. Create has to come before Init,
 * which reaches the buttons through the references stored there.
 */
#include "shell/CharactorSelectBox.h"

#include <algorithm>
#include <utility>

#include "core/Const.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::shell {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

CharactorSelectBox& CharactorSelectBox::Create(engine::Node& parent, std::string name, engine::Rect rect) {
  engine::Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& box = node.AddComponent<CharactorSelectBox>();
  AddPanel(node, name + "/Frame", {0, 0, rect.width, rect.height}, palette::Paper);
  const float buttonWidth = rect.width - 32;
  // The two 64-high buttons sit 16 above and 16 below the middle: at height 320 they cover 80–144
  // and 176–240.
  box.drawButton =
      AddButton(node, name + "/Draw", {16, rect.height / 2 - 80, buttonWidth, 64}, ui::MultilingualText{"かく", "Draw"})
          .node()
          .Ref();
  Component<ui::Button>(box.drawButton)->fill = palette::Gold;
  box.chooseButton = AddButton(node, name + "/Choose", {16, rect.height / 2 + 16, buttonWidth, 64},
                               ui::MultilingualText{"えらぶ", "Choose"})
                         .node()
                         .Ref();
  Component<ui::Button>(box.chooseButton)->fill = palette::Grass;
  // A 4× picture centred, under it its name and the clear button side by side: a corner button
  // would cover the drawing in a narrow slot.
  const float side = 200, row = 56, gap = 4;
  // At height 320 this gives (320 - 200 - 4 - 56) / 2 = 30, so the name row starts at 234. Below
  // height 276 the picture stays 8 from the top edge.
  const float top = std::max(8.0f, (rect.height - side - gap - row) / 2);
  box.charaImage = AddImage(node, name + "/Image", {(rect.width - side) / 2, top, side, side}).node().Ref();
  const float rowY = top + side + gap;
  box.charaNameText = AddText(node, name + "/Name", {8, rowY, rect.width - 120, row}, "", 32).node().Ref();
  box.charaClearButton = AddButton(node, name + "/Clear", {rect.width - 104, rowY, 96, row}, "×", {}, 48).node().Ref();
  Component<ui::Button>(box.charaClearButton)->fill = palette::Fire;
  Component<ui::Button>(box.charaClearButton)->textColor = palette::White;
  box.ShowEmpty();
  return box;
}

void CharactorSelectBox::Init(std::function<void()> onDrawButton, std::function<void()> onChooseButton) {
  Init(nullptr, std::move(onDrawButton), std::move(onChooseButton));
}

void CharactorSelectBox::Init(core::CharactorPtr charactor, std::function<void()> onDrawButton,
                              std::function<void()> onChooseButton) {
  // These wrappers are non-empty functions even around an empty callback, so the emptiness test
  // has to be made inside them. The empty last argument means clearing only empties the slot.
  Init(
      std::nullopt, std::move(charactor),
      [onDrawButton](std::optional<int>) {
        if (onDrawButton) onDrawButton();
      },
      [onChooseButton](std::optional<int>) {
        if (onChooseButton) onChooseButton();
      },
      {});
}

void CharactorSelectBox::Init(std::optional<int> index, core::CharactorPtr charactor,
                              IndexAction onDrawButtonCallbackIndex, IndexAction onChooseButtonCallbackIndex,
                              IndexAction onCharaClearCallbackIndex) {
  index_ = index;
  onClear_ = std::move(onCharaClearCallbackIndex);
  // The handlers capture this and read index_ at click time, so the box must still exist when a
  // click arrives.
  SetOnClick(drawButton, [this, onDraw = std::move(onDrawButtonCallbackIndex)] {
    if (onDraw) onDraw(index_);
  });
  SetOnClick(chooseButton, [this, onChoose = std::move(onChooseButtonCallbackIndex)] {
    if (onChoose) onChoose(index_);
  });
  // The slot is emptied before the callback runs, so a callback that asks IsSelected already gets
  // false.
  SetOnClick(charaClearButton, [this] {
    ShowEmpty();
    if (onClear_) onClear_(index_);
  });
  if (charactor)
    ShowCharactor(charactor);
  else
    ShowEmpty();
}

void CharactorSelectBox::ShowEmpty() {
  SetActive(drawButton, true);
  SetActive(chooseButton, true);
  SetActive(charaNameText, false);
  SetActive(charaImage, false);
  SetActive(charaClearButton, false);
  _charactor = nullptr;
}

void CharactorSelectBox::ShowCharactor(const core::CharactorPtr& charactor) {
  SetActive(drawButton, false);
  SetActive(chooseButton, false);
  SetActive(charaNameText, true);
  SetActive(charaImage, true);
  SetActive(charaClearButton, true);
  // A failed Init is only logged; the slot still shows the character and counts as selected.
  if (Status s = charactor->Init(); !s)
    engine::Log::Warning("slot character \"" + charactor->name + "\": " + s.message());
  // A lent sample says so: it is not one of the player's own.
  const auto& samples = core::Const::GetSampleCharas();
  // Samples are matched by id, so a separate object with the same id is also labelled as one.
  const bool sample = std::any_of(samples.begin(), samples.end(),
                                  [&](const core::CharactorPtr& s) { return s && s->id == charactor->id; });
  if (sample)
    SetText(charaNameText, ui::MultilingualText{charactor->name + "\n(おてほん)", charactor->name + "\n(sample)"});
  else
    SetText(charaNameText, charactor->name);
  if (auto* picture = Component<ui::Image>(charaImage)) {
    picture->picture = charactor->GetSprite().texture;
    // Whole pixels only: a 32 × 32 sample at 6× (192), a 50 × 50 drawing at 4× (200).
    engine::Node* shown = charaImage.Get();
    // A width of 0 stands for no picture and skips the resize, which would otherwise divide by
    // zero.
    const int width = picture->picture ? picture->picture->width() : 0;
    if (shown && width > 0) {
      const float side = static_cast<float>(std::max(1, 200 / width) * width);
      // Resizing around the current centre keeps the picture in place when characters of different
      // sizes follow each other.
      const float cx = shown->position.x + shown->size.x / 2, cy = shown->position.y + shown->size.y / 2;
      shown->SetRect(cx - side / 2, cy - side / 2, side, side);
    }
  }
  _charactor = charactor;
}

}  // namespace doodle::shell
