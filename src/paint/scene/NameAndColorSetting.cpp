#include "paint/scene/NameAndColorSetting.h"

#include <exception>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "sceneutil/Layout.h"
#include "store/Repository.h"

namespace doodle::paint {
namespace {
namespace palette = engine::palette;
namespace ui = engine::ui;
namespace layout = sceneutil::layout;
using layout::Both;
}  // namespace

NameAndColorSetting& NameAndColorSetting::Build(engine::Node& parent) {
  engine::Node& root = parent.AddChild("NamePanel");
  root.fillParent = true;
  root.AddComponent<ui::Panel>(palette::WithAlpha(palette::Ink, 0.75f)).outlined = false;
  auto& panel = root.AddComponent<NameAndColorSetting>();
  engine::Node& box = layout::AddNode(root, "NameBox", {128, 48, 1024, 624});
  box.AddComponent<ui::Panel>(palette::Paper);
  layout::AddText(box, "NameTitle", {32, 16, 960, 48}, Both("キャラクターが できたよ！", "Your character is ready!"),
                  48);

  engine::Node& frame = layout::AddNode(box, "CharaFrame", {48, 96, 336, 336});
  frame.AddComponent<ui::Panel>(palette::White);
  panel.charactorImage = &layout::AddNode(frame, "CharaImage", {18, 18, 300, 300}).AddComponent<ui::Image>();
  panel.commentText = &layout::AddText(box, "CommentText", {32, 448, 368, 112}, "", 32);

  layout::AddText(box, "NameLabel", {432, 96, 560, 32}, Both("なまえ", "Name"), 32).align = ui::TextAlign::Left;
  panel.charanameInputField =
      &layout::AddNode(box, "CharaNameInput", {432, 132, 560, 64}).AddComponent<ui::InputField>();
  panel.charanameInputField->characterLimit = kNameLimit;
  layout::AddText(box, "HissatsuLabel", {432, 212, 560, 32}, Both("ひっさつわざの なまえ", "Special attack name"), 32)
      .align = ui::TextAlign::Left;
  panel.hissatsuNameInputField =
      &layout::AddNode(box, "HissatsuNameInput", {432, 248, 560, 64}).AddComponent<ui::InputField>();
  panel.hissatsuNameInputField->characterLimit = kNameLimit;
  panel.hissatsuNameInputField->placeholder = Both("ひっさつわざ", "SPECIAL ATTACK");
  layout::AddText(box, "ColorLabel", {432, 328, 560, 32}, Both("ひっさつわざの いろ", "Special attack colour"), 32)
      .align = ui::TextAlign::Left;
  panel.hissatsuwazaColor =
      &layout::AddNode(box, "HissatsuColorPicker", {432, 364, 320, 160}).AddComponent<ui::ColorPicker>();
  panel.errorText = &layout::AddText(box, "NameErrorText", {432, 528, 560, 32}, "", 16);
  panel.errorText->color = palette::Fire;

  layout::AddButton(box, "NameCancelButton", {432, 544, 256, 64}, Both("もどる", "Back"), [&panel] {
    if (panel.saving_) return;
    panel.Hide();
    if (panel.OnCancel) panel.OnCancel();
  });
  panel.finishButton = &layout::AddButton(box, "NameFinishButton", {736, 544, 256, 64}, Both("けってい", "Done"),
                                          [&panel] { panel.finish(); });
  panel.finishButton->fill = palette::Gold;
  panel.finishButton->shortcut = engine::Key::Return;  // a name field's own Return only ends its edit
  root.SetActive(false);
  return panel;
}

std::string NameAndColorSetting::DefaultHissatsuName(core::LANGUAGE language) {
  return language == core::LANGUAGE::JAPANESE ? "ひっさつわざ" : "SPECIAL ATTACK";
}

bool NameAndColorSetting::IsVisible() const { return node().activeSelf(); }

void NameAndColorSetting::Show(core::CharactorPtr charactor, core::LANGUAGE language,
                               WhenCharaCreated whenCharaCreated) {
  _charactor = std::move(charactor);
  _language = language;
  _whenCharaCreated = std::move(whenCharaCreated);
  if (Status inited = _charactor->Init(); !inited) engine::Log::Warning("New character: " + inited.message());
  charactorImage->picture = _charactor->GetSprite().texture;
  charanameInputField->SetText(_charactor->name);
  hissatsuNameInputField->SetText("");
  hissatsuwazaColor->SetHsv(engine::Random::Global().Range(0.0f, 1.0f), 1, 1);
  std::string comment;
  try {
    int rank = 0;
    comment = _charactor->GetCommentAndRank(rank, _language);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("No comment for the new character: ") + error.what());
  }
  commentText->SetText(comment);
  errorText->SetText("");
  node().SetActive(true);
  node().SetAsLastSibling();
}

void NameAndColorSetting::Hide() {
  engine::Node* selected = engine().Selected();
  if (selected == &charanameInputField->node() || selected == &hissatsuNameInputField->node()) engine().Select(nullptr);
  node().SetActive(false);
}

void NameAndColorSetting::finish() {
  if (!_charactor || saving_) return;
  _charactor->name = charanameInputField->text();
  _charactor->hissatsuwazaColor = hissatsuwazaColor->hue();
  const std::string& move = hissatsuNameInputField->text();
  _charactor->hissatsuwazaName = move.empty() ? DefaultHissatsuName(_language) : move;
  // The disk write runs off the frame; the panel moves on once it is durable.
  Status accepted =
      store::Repository::MergeCharactor(_charactor, stored_, [this](Status durable) { Stored(std::move(durable)); });
  if (!accepted) {
    Stored(std::move(accepted));
    return;
  }
  saving_ = true;
  finishButton->interactable = false;
  stored_->Drain();  // a store without a writer of its own has answered already
}

void NameAndColorSetting::Stored(Status stored) {
  saving_ = false;
  finishButton->interactable = true;
  if (!stored) {
    engine::Log::Error("The new character was not stored: " + stored.message());
    errorText->SetText(Both("ほぞん できませんでした: " + stored.message(), "Could not save: " + stored.message()));
    return;
  }
  // Dropped before the call: the callback usually changes scene, and a second press must not repeat it.
  WhenCharaCreated callback = std::move(_whenCharaCreated);
  _whenCharaCreated = nullptr;
  if (callback) callback(_charactor);
}

void NameAndColorSetting::Update(float) {
  stored_->Drain();
  if (saving_) return;
  const bool typing = charanameInputField->isFocused() || hissatsuNameInputField->isFocused();
  if (!typing && input().WasKeyPressed(engine::Key::Escape)) {
    Hide();
    if (OnCancel) OnCancel();
  }
}

}  // namespace doodle::paint
