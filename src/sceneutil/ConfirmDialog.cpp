/*
 * Builds a yes/no window once, keeps it hidden, and reuses it for each question. Show stores the
 * two callbacks and opens the window; a button press goes through Answer, which closes it and runs
 * the matching callback. The window and the "no" button are held as weak references, so Show and
 * Hide cope with a window that is gone.
 */
#include "sceneutil/ConfirmDialog.h"

#include "engine/Engine.h"
#include "sceneutil/Layout.h"

namespace doodle::sceneutil {

namespace palette = engine::palette;

ConfirmDialog& ConfirmDialog::Build(engine::Node& parent, const std::string& name, Texts texts) {
  engine::Node& window = parent.AddChild(name);
  window.fillParent = true;
  layout::AddBackdrop(window, name + "Backdrop");
  engine::Node& card =
      layout::AddPanel(window, name + "Card", {320, 208, 640, 304}, palette::Paper, {.blocksPointers = true});
  auto& question = layout::AddText(card, name + "Question", {32, 32, 576, 128}, std::move(texts.question), 32);
  question.wrap = true;
  // Added before the buttons because their click handlers capture this reference. It sits on the
  // window, above the buttons in the tree.
  auto& dialog = window.AddComponent<ConfirmDialog>();
  auto& yes = layout::AddButton(card, name + "YesButton", {32, 200, 272, 72}, std::move(texts.yes),
                                [&dialog] { dialog.Answer(true); });
  yes.fill = palette::Fire;
  yes.textColor = palette::White;
  auto& no = layout::AddButton(card, name + "NoButton", {336, 200, 272, 72}, std::move(texts.no),
                               [&dialog] { dialog.Answer(false); });
  no.fill = palette::Gold;
  no.shortcut = engine::Key::Escape;
  dialog.window_ = window.Ref();
  dialog.noButton_ = no.node().Ref();
  window.SetActive(false);
  return dialog;
}

void ConfirmDialog::Show(std::function<void()> onYes, std::function<void()> onNo) {
  onYes_ = std::move(onYes);
  onNo_ = std::move(onNo);
  engine::Node* window = window_.Get();
  if (!window) return;
  window->SetActive(true);
  // Moves the window behind none of its siblings, including those added after Build.
  window->SetAsLastSibling();
  engine().focus().Focus(noButton_.Get());
}

void ConfirmDialog::Hide() {
  if (engine::Node* window = window_.Get()) window->SetActive(false);
}

bool ConfirmDialog::IsVisible() const {
  const engine::Node* window = window_.Get();
  return window && window->activeSelf();
}

void ConfirmDialog::Answer(bool yes) {
  // A second press after the window has closed is ignored, so one Show gives one answer at most.
  if (!IsVisible()) return;
  Hide();
  // The chosen callback is moved out and both members are cleared before it runs. It may therefore
  // call Show for a follow-up question without having the new callbacks wiped.
  auto then = yes ? std::move(onYes_) : std::move(onNo_);
  onYes_ = {};
  onNo_ = {};
  if (then) then();
}

}  // namespace doodle::sceneutil
