/*
 * Shows a new character with its statistics, takes its name, special attack name and colour, and
 * stores it. Build creates the widgets, Show fills them for one character, and finish() copies the
 * inputs back and starts the save. The answer comes through stored_, which is drained in finish()
 * and Update(), and arrives in Stored(), which either shows the error or runs the creation
 * callback. While saving_ is set, finishing again and leaving by Back or Escape are ignored.
 */
#include "paint/scene/NameAndColorSetting.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "sceneutil/Layout.h"
#include "shell/CharaStatusView.h"
#include "store/Repository.h"

namespace doodle::paint {
namespace {
namespace palette = engine::palette;
namespace ui = engine::ui;
namespace layout = sceneutil::layout;
namespace chara_status = shell::chara_status;
using layout::Both;
}  // namespace

NameAndColorSetting& NameAndColorSetting::Build(engine::Node& parent) {
  engine::Node& root = parent.AddChild("NamePanel");
  root.fillParent = true;
  root.AddComponent<ui::Panel>(palette::WithAlpha(palette::Ink, 0.75f)).outlined = false;
  auto& panel = root.AddComponent<NameAndColorSetting>();
  // Three columns: the drawing and its comment, what it became, what the player names.
  engine::Node& box = layout::AddNode(root, "NameBox", {32, 32, 1216, 656});
  box.AddComponent<ui::Panel>(palette::Paper);
  layout::AddText(box, "NameTitle", {32, 16, 1152, 48}, Both("キャラクターが できたよ！", "Your character is ready!"),
                  48);

  engine::Node& frame = layout::AddNode(box, "CharaFrame", {32, 80, 336, 336});
  frame.AddComponent<ui::Panel>(palette::White);
  panel.charactorImage = &layout::AddNode(frame, "CharaImage", {18, 18, 300, 300}).AddComponent<ui::Image>();
  panel.commentText = &layout::AddText(box, "CommentText", {32, 432, 336, 160}, "", 32);

  panel.elementBadge = chara_status::AddElementBadge(box, "Element", {400, 80, 384, 48});
  panel.rankText = &layout::AddText(box, "RankText", {400, 136, 384, 48}, "", 32);
  panel.rankText->align = ui::TextAlign::Left;
  // A default-made character serves only to supply the bar labels; Show() fills in the real
  // values. Both loops run over the SevenStatistics result, so bars needs a slot for each of its
  // entries.
  const auto labels = chara_status::SevenStatistics(core::Charactor{});
  for (size_t i = 0; i < labels.size(); ++i)
    panel.bars[i] = chara_status::AddBar(box, "Stat" + std::to_string(i),
                                         {400, 200 + 56 * static_cast<float>(i), 384, 44}, labels[i].label, 168);

  constexpr float kRight = 816, kRightWidth = 368;
  layout::AddText(box, "NameLabel", {kRight, 80, kRightWidth, 32}, Both("なまえ", "Name"), 32).align =
      ui::TextAlign::Left;
  panel.charanameInputField =
      &layout::AddNode(box, "CharaNameInput", {kRight, 116, kRightWidth, 64}).AddComponent<ui::InputField>();
  panel.charanameInputField->characterLimit = kNameLimit;
  layout::AddText(box, "HissatsuLabel", {kRight, 196, kRightWidth, 32},
                  Both("ひっさつわざの なまえ", "Special attack name"), 32)
      .align = ui::TextAlign::Left;
  panel.hissatsuNameInputField =
      &layout::AddNode(box, "HissatsuNameInput", {kRight, 232, kRightWidth, 64}).AddComponent<ui::InputField>();
  panel.hissatsuNameInputField->characterLimit = kNameLimit;
  panel.hissatsuNameInputField->placeholder = Both("ひっさつわざ", "SPECIAL ATTACK");
  layout::AddText(box, "ColorLabel", {kRight, 312, kRightWidth, 32},
                  Both("ひっさつわざの いろ", "Special attack colour"), 32)
      .align = ui::TextAlign::Left;
  // The picker's handle reaches three UI pixels past its square: the gap keeps it off the label.
  panel.hissatsuwazaColor =
      &layout::AddNode(box, "HissatsuColorPicker", {kRight, 364, 320, 136}).AddComponent<ui::ColorPicker>();
  panel.errorText = &layout::AddText(box, "NameErrorText", {kRight, 516, kRightWidth, 32}, "", 16);
  panel.errorText->color = palette::Fire;

  layout::AddButton(box, "NameCancelButton", {kRight, 560, 176, 64}, Both("もどる", "Back"), [&panel] {
    // Leaving now would hide the panel while its save is still unanswered, and a failure message
    // would go unseen.
    if (panel.saving_) return;
    panel.Hide();
    if (panel.OnCancel) panel.OnCancel();
  });
  panel.finishButton = &layout::AddButton(box, "NameFinishButton", {kRight + 192, 560, 176, 64},
                                          Both("けってい", "Done"), [&panel] { panel.finish(); });
  panel.finishButton->fill = palette::Gold;
  panel.finishButton->shortcut = engine::Key::Return;  // a name field's own Return only ends its edit
  root.SetActive(false);
  return panel;
}

// Every language other than Japanese gets the English name.
std::string NameAndColorSetting::DefaultHissatsuName(core::LANGUAGE language) {
  return language == core::LANGUAGE::JAPANESE ? "ひっさつわざ" : "SPECIAL ATTACK";
}

bool NameAndColorSetting::IsVisible() const { return node().activeSelf(); }

void NameAndColorSetting::Show(core::CharactorPtr charactor, core::LANGUAGE language,
                               WhenCharaCreated whenCharaCreated) {
  _charactor = std::move(charactor);
  _language = language;
  _whenCharaCreated = std::move(whenCharaCreated);
  // A failed Init is only logged and the panel still opens. The sprite and statistics are read
  // after this call.
  if (Status inited = _charactor->Init(); !inited) engine::Log::Warning("New character: " + inited.message());
  charactorImage->picture = _charactor->GetSprite().texture;
  charanameInputField->SetText(_charactor->name);
  // Left blank so the placeholder shows; if it is still blank at the end, finish() stores the
  // default name in the player's language.
  hissatsuNameInputField->SetText("");
  // Starts from a random hue at full saturation and value. Only the hue is saved with the
  // character.
  hissatsuwazaColor->SetHsv(engine::Random::Global().Range(0.0f, 1.0f), 1, 1);
  std::string comment;
  // Passed by reference below. If that call throws, the panel still opens with an empty comment,
  // and the rank label is made from -1 unless the call had already changed it.
  int rank = -1;
  try {
    comment = _charactor->GetCommentAndRank(rank, _language);
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("No comment for the new character: ") + error.what());
  }
  commentText->SetText(comment);
  chara_status::SetElementBadge(elementBadge, *_charactor);
  const std::string letter(chara_status::RankLabel(rank));
  rankText->SetText(Both("ランク " + letter, "Rank: " + letter));
  const auto statistics = chara_status::SevenStatistics(*_charactor);
  for (size_t i = 0; i < statistics.size(); ++i) chara_status::SetBar(bars[i], statistics[i]);
  errorText->SetText("");
  node().SetActive(true);
  node().SetAsLastSibling();
}

void NameAndColorSetting::Hide() {
  // Deselects a name field before hiding, so the engine's selection does not stay on an input that
  // is no longer shown. A selection elsewhere is left alone.
  engine::Node* selected = engine().Selected();
  if (selected == &charanameInputField->node() || selected == &hissatsuNameInputField->node()) engine().Select(nullptr);
  node().SetActive(false);
}

void NameAndColorSetting::finish() {
  // The saving_ check stops a second press from queueing the same character twice.
  if (!_charactor || saving_) return;
  _charactor->name = charanameInputField->text();
  _charactor->hissatsuwazaColor = hissatsuwazaColor->hue();
  const std::string& move = hissatsuNameInputField->text();
  _charactor->hissatsuwazaName = move.empty() ? DefaultHissatsuName(_language) : move;
  // The disk write runs off the frame; the panel moves on once it is durable.
  Status accepted =
      store::Repository::MergeCharactor(_charactor, stored_, [this](Status durable) { Stored(std::move(durable)); });
  // A refusal here means the save was not taken on, so it is reported at once through the same
  // path as a failed write.
  if (!accepted) {
    Stored(std::move(accepted));
    return;
  }
  // Must be set before the Drain() below: an answer delivered there runs Stored(), which clears
  // the flag. Set afterwards, it would stay true with no answer left to clear it, and the panel
  // would remain locked.
  saving_ = true;
  finishButton->interactable = false;
  stored_->Drain();  // a store without a writer of its own has answered already
}

// Unlocks the panel in both cases. After a failure it stays open with the inputs intact, so
// pressing Done tries again; after success it is not hidden here, and moving on is left to the
// callback.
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
  // Drained before saving_ is tested, because this is how a pending save gets its answer;
  // returning first would leave the panel waiting forever.
  stored_->Drain();
  if (saving_) return;
  // Escape pressed while a name field has the focus does not close the panel, so it cannot throw
  // away what is being typed.
  const bool typing = charanameInputField->isFocused() || hissatsuNameInputField->isFocused();
  if (!typing && input().WasKeyPressed(engine::Key::Escape)) {
    Hide();
    if (OnCancel) OnCancel();
  }
}

}  // namespace doodle::paint
