/*
 * Runs the paint scene once its nodes exist: it routes keys, drops and buttons into the canvas,
 * the scissors, the camera, image import and the finishing panel. Which of these is active is not
 * stored but worked out by mode() from what is visible, and the actions that open something start
 * only in Drawing mode. An import goes from a chosen or dropped file through decoding, cropping
 * and layout to the canvas. Callbacks that may come late hold a weak reference to alive_ and do
 * nothing once the manager is gone.
 */
#include "paint/scene/PaintSceneManager.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/Charactor.h"
#include "core/Translation.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "paint/DrawingPreview.h"
#include "paint/ImportLayout.h"
#include "paint/scene/FileListPanel.h"
#include "paint/scene/ImageCropper.h"
#include "paint/scene/NameAndColorSetting.h"
#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintPlatform.h"
#include "paint/scene/PinchInput.h"
#include "paint/scene/WebCam.h"
#include "sceneutil/ConfirmDialog.h"
#include "sceneutil/Layout.h"
#include "shell/CharaStatusView.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::paint {
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using engine::Rect;
namespace layout = sceneutil::layout;
using layout::Both;

// A valid language in the profile wins, then the translation setting, and English if both are
// Invalid, so the result is a usable language in every case.
core::LANGUAGE SceneLanguage() {
  if (auto profile = store::UserInfo::TryInstance(); profile && (*profile)->language != core::LANGUAGE::Invalid)
    return (*profile)->language;
  const core::LANGUAGE selected = core::translation::SelectLang();
  return selected == core::LANGUAGE::Invalid ? core::LANGUAGE::ENGLISH : selected;
}

std::string ElementName(core::Charactor::Zokusei element, bool japanese) {
  using Z = core::Charactor::Zokusei;
  switch (element) {
    case Z::Red: return japanese ? "あか" : "Red";
    case Z::Green: return japanese ? "みどり" : "Green";
    case Z::Blue: return japanese ? "あお" : "Blue";
    case Z::White: return japanese ? "しろ" : "White";
    case Z::Black: return japanese ? "くろ" : "Black";
    // Invalid leaves the switch and shares the dash with values outside the enum.
    case Z::Invalid: break;
  }
  return "-";
}

// Only alpha counts: a canvas erased back to transparent is blank whatever colour its pixels hold,
// and one faint pixel is enough to make it a drawing.
bool HasPaint(const engine::Picture& picture) {
  for (const engine::Rgba8& p : picture.pixels())
    if (p.a != 0) return true;
  return false;
}

// The photo list opens where the player last looked; kept as plain text under its own key.
std::optional<std::filesystem::path> RecalledPhotoFolder() {
  auto services = store::Repository::Installed();
  if (!services || !(*services)->store) return std::nullopt;
  auto text = (*services)->store->Get(PaintSceneManager::kPhotoFolderKey);
  if (!text) {
    engine::Log::Warning("Paint: the last photo folder is unreadable: " + text.message());
    return std::nullopt;
  }
  // Two layers to open: the Result was checked above, and the optional inside it is unset when
  // nothing is stored under the key. An empty string is treated the same way.
  if (!*text || (*text)->empty()) return std::nullopt;
  return std::filesystem::path(**text);
}

void RememberPhotoFolder(const std::filesystem::path& folder) {
  auto services = store::Repository::Installed();
  if (!services || !(*services)->store) return;
  // Remembering is a convenience, so a failed write is logged and the import carries on.
  if (Status stored = (*services)->store->Set(PaintSceneManager::kPhotoFolderKey, folder.string()); !stored)
    engine::Log::Warning("Paint: the photo folder is not remembered: " + stored.message());
}

}  // namespace

void PaintSceneManager::Start() {
  language_ = SceneLanguage();
  mainCanvas_->OnChangeTexture2dHistoryAndRedoList = [this] { RefreshToolButtons(); };
  // The picker gets its colour before the handler is attached, so this first value is not sent
  // back to the tools. That is why the swatch is set by hand below.
  colorPicker_->SetColor(mainCanvas_->tools().Color());
  colorPicker_->onColorChanged.push_back([this](engine::Color color) {
    mainCanvas_->tools().SetColor(color);
    colorSwatch_->color = color;
  });
  colorSwatch_->color = mainCanvas_->tools().Color();
  RefreshToolButtons();
  RefreshPreview();
  fileList_->memory = {[] { return RecalledPhotoFolder(); },
                       [](const std::filesystem::path& folder) { RememberPhotoFolder(folder); }};
  // Finishing checks and stores against the whole roster: read it while the scene loads, not then.
  if (Status s = store::Repository::WarmUp(); !s) engine::Log::Warning("Paint: " + s.message());
}

// The order decides when several are visible at once: finishing comes before cropping, and the cut
// and the camera come last. A native dialog has no panel to ask, so nativeDialogOpen_ stands for
// it.
PaintSceneManager::Mode PaintSceneManager::mode() const {
  if (nameAndColorSetting_->IsVisible()) return Mode::Finishing;
  if (cropper_->IsVisible()) return Mode::Cropping;
  if (fileList_->IsVisible() || nativeDialogOpen_) return Mode::ChoosingFile;
  if (scissorCanvas_->IsVisible()) return Mode::Cutting;
  if (cameraCanvas_->IsVisible()) return Mode::Camera;
  return Mode::Drawing;
}

void PaintSceneManager::RefreshToolButtons() {
  const Tools& tools = mainCanvas_->tools();
  pencilButton_->interactable = tools.IsToolButtonPressable(Tools::Kind::Pencil);
  eraserButton_->interactable = tools.IsToolButtonPressable(Tools::Kind::Eraser);
  bucketButton_->interactable = tools.IsToolButtonPressable(Tools::Kind::Baketsu);
  undoButton_->interactable = mainCanvas_->CanUndo();
  redoButton_->interactable = mainCanvas_->CanRedo();
}

void PaintSceneManager::ShowMessage(std::string japanese, std::string english) {
  messageText_->SetText(Both(std::move(japanese), std::move(english)));
}

std::string_view PaintSceneManager::Message() const { return messageText_->value.Resolve(false); }
std::string_view PaintSceneManager::ErrorText() const {
  return errorText_->node().activeSelf() ? errorText_->value.Resolve(false) : std::string_view{};
}
std::string_view PaintSceneManager::PreviewText() const { return previewText_->value.Resolve(false); }

void PaintSceneManager::SetBlocker(bool shown) {
  normalToolsBlocker_->SetActive(shown);
  // The blocker's panels stop pointers but not the selection, so a button selected underneath has
  // to be let go as well.
  if (shown) canvasView_->node().engine().Select(nullptr);
}

void PaintSceneManager::ToggleGrid() { pixelGrid_->SetActive(!pixelGrid_->activeSelf()); }
bool PaintSceneManager::GridShown() const { return pixelGrid_->activeSelf(); }

// Checks run from cheap to costly: paint at all, then generation, then the search among stored
// characters. Each failure shows its own error and leaves the drawing alone. Nothing is stored
// here; the finishing panel does that from its own button.
void PaintSceneManager::finish() {
  if (mode() != Mode::Drawing) return;
  errorText_->node().SetActive(false);
  auto showError = [this](std::string japanese, std::string english) {
    errorText_->SetText(Both(std::move(japanese), std::move(english)));
    errorText_->node().SetActive(true);
  };
  // A blank canvas would make an invisible character.
  if (!HasPaint(mainCanvas_->GetNowAppliedTexture2D())) {
    showError("まず なにか かいてね", "Draw something first");
    return;
  }
  auto generated = core::Charactor::GenerateCharactor(mainCanvas_->GetNowAppliedTexture2D(), language_);
  if (!generated) {
    engine::Log::Error("Generation failed: " + generated.message());
    showError("キャラクターに できませんでした", "Could not make a character: " + generated.message());
    return;
  }
  core::CharactorPtr charactor = std::move(*generated);
  // The picture's text is read here, before the character is moved into the panel below.
  auto duplicate = store::Repository::HasCharactorWithPicture(charactor->base64image);
  if (!duplicate) {
    // Without the stored list a duplicate cannot be ruled out; nothing is stored.
    engine::Log::Error("Stored characters unreadable: " + duplicate.message());
    showError("ほぞんした キャラクターが よめません", "Your saved characters cannot be read: " + duplicate.message());
    return;
  }
  if (*duplicate) {
    showError("おなじ えが もう あるよ。 すこし かえてね", "This picture is already saved. Change it a little!");
    return;
  }
  canvasView_->node().engine().Select(nullptr);
  nameAndColorSetting_->Show(std::move(charactor), language_, shell::ShareAllScenes::Paint::whenCharaCreated);
}

void PaintSceneManager::scissor() {
  if (mode() != Mode::Drawing) return;
  // Ends a stroke still in progress, so the cut starts from a settled drawing.
  mainCanvas_->CancelPointers();
  SetBlocker(true);
  cutControls_->SetActive(true);
  cameraControls_->SetActive(false);
  scissorOverlay_->SetActive(true);
  std::weak_ptr<bool> alive = alive_;
  // Runs when the scissors report a finished cut and takes down what was set up above.
  // CancelScissor does the same clean-up itself, without the sound.
  scissorCanvas_->Show(*mainCanvas_, [this, alive] {
    if (alive.expired()) return;
    SetBlocker(false);
    scissorOverlay_->SetActive(false);
    engine().audio().PlaySe("scissor");
  });
  // Shows the scissors' picture at once instead of waiting for the view's next Update.
  scissorView_->Refresh();
}

void PaintSceneManager::CancelScissor() {
  if (!scissorCanvas_->IsVisible()) return;
  scissorCanvas_->Cancel();
  scissorOverlay_->SetActive(false);
  SetBlocker(false);
}

void PaintSceneManager::startCamera() {
  if (mode() != Mode::Drawing) return;
  mainCanvas_->CancelPointers();
  SetBlocker(true);
  cutControls_->SetActive(false);
  cameraControls_->SetActive(true);
  cameraOkButton_->interactable = false;
  cameraCanvas_->Show();
}

void PaintSceneManager::endCamera(bool ok) {
  if (!cameraCanvas_->IsVisible()) return;
  if (ok && !cameraCanvas_->HasFrame()) return;  // nothing to take yet: the panel stays
  SetBlocker(false);
  cameraControls_->SetActive(false);
  // The picture is taken before Hide, while the panel still has the frame that was checked above.
  if (ok) cameraCanvas_->Gousei();
  cameraCanvas_->Hide();
}

void PaintSceneManager::OpenGallery() {
  if (mode() != Mode::Drawing) return;
  std::weak_ptr<bool> alive = alive_;
  auto chosen = [this, alive](std::optional<std::filesystem::path> path) {
    if (alive.expired()) return;
    nativeDialogOpen_ = false;
    if (path) ImportFile(*path);
  };
  PaintPlatform& platform = PaintPlatform::Of(engine());
  if (platform.openFileDialog) {
    // Set before the call because the chooser may report before it returns. Set afterwards, the
    // flag would overwrite the reset in the callback and leave the scene in ChoosingFile.
    nativeDialogOpen_ = true;
    if (platform.openFileDialog("Select Image", chosen)) return;
    // No native chooser opened, so the flag is withdrawn and the scene's own list takes over;
    // mode() then sees that list by its visibility.
    nativeDialogOpen_ = false;
  }
  fileList_->Show(platform.pictureFolders, [this, alive](std::optional<std::filesystem::path> path) {
    if (alive.expired()) return;
    if (path) ImportFile(*path);
  });
}

void PaintSceneManager::ImportFile(const std::filesystem::path& path) {
  const PaintPlatform& platform = PaintPlatform::Of(engine());
  Result<engine::Picture> loaded =
      platform.loadImage ? platform.loadImage(path) : Result<engine::Picture>(Error{"no image decoder"});
  if (!loaded) {
    // Files are opened by path, so the path stands where a URL would.
    engine::Log::Error("Failed to load texture url:" + path.string() + " (" + loaded.message() + ")");
    ShowMessage("がぞうを ひらけませんでした: " + loaded.message(), "Could not open the image: " + loaded.message());
    return;
  }
  ImportPicture(std::move(*loaded));
}

void PaintSceneManager::ImportPicture(engine::Picture picture) {
  if (picture.empty()) {
    ShowMessage("がぞうが からっぽです", "The image is empty");
    return;
  }
  // Checked again although loaders must refuse such images, because this method accepts a picture
  // from any caller. The message spells out its number, so it has to change together with
  // kMaxSourceSide.
  if (picture.width() > ImportLayout::kMaxSourceSide || picture.height() > ImportLayout::kMaxSourceSide) {
    ShowMessage("がぞうが おおきすぎます", "The image is too big (at most 8192 pixels a side)");
    return;
  }
  // Clears the message of an earlier failed import.
  ShowMessage("", "");
  mainCanvas_->CancelPointers();
  std::weak_ptr<bool> alive = alive_;
  cropper_->Show(std::move(picture), [this, alive](std::optional<engine::Picture> cropped) {
    if (!alive.expired()) ApplyCropped(std::move(cropped));
  });
}

void PaintSceneManager::ApplyCropped(std::optional<engine::Picture> cropped) {
  if (!cropped) return;  // cancelled or an empty selection: the drawing stays
  auto laid = ImportLayout::LayOut(*cropped);
  if (!laid) {
    ShowMessage("がぞうを つかえませんでした: " + laid.message(), "Could not use the image: " + laid.message());
    return;
  }
  // A layout can succeed and still hold no picture; then the drawing stays as it is, without a
  // message.
  if (!*laid) return;
  if (Status composed = mainCanvas_->Compose(**laid); !composed)
    ShowMessage("がぞうを つかえませんでした", "Could not use the image: " + composed.message());
}

bool PaintSceneManager::Typing() const {
  engine::Node* selected = canvasView_->node().engine().Selected();
  if (!selected) return false;
  for (auto& behaviour : selected->behaviours())
    if (behaviour->WantsTextInput()) return true;
  return false;
}

void PaintSceneManager::HandleKeys() {
  engine::Input& in = input();
  // Read once for the whole call. After Esc ends a cut, the value is still Cutting, so no drawing
  // shortcut fires in the same frame.
  const Mode now = mode();
  if (in.WasKeyPressed(engine::Key::Escape)) {
    if (now == Mode::Cutting) CancelScissor();
    if (now == Mode::Camera) endCamera(false);
  }
  if (now != Mode::Drawing || Typing()) return;
  const bool ctrl = in.IsKeyHeld(engine::Key::Ctrl);
  const bool shift = in.IsKeyHeld(engine::Key::Shift);
  if (ctrl) {
    if (in.WasKeyPressed(engine::Key::Z) && !shift) mainCanvas_->Undo();
    if (in.WasKeyPressed(engine::Key::Y) || (in.WasKeyPressed(engine::Key::Z) && shift)) mainCanvas_->Redo();
    if (in.WheelSteps() != 0) pinchToScale_.ZoomAbout(in.WheelPosition(), in.WheelSteps());
    // Leaves before the plain letters, so Ctrl+P or Ctrl+S does not also pick the pencil or start
    // a cut.
    return;
  }
  // The tool, the grid and the zoom reset stay as they are until the stroke ends.
  if (mainCanvas_->IsStroking()) return;
  if (in.WasKeyPressed(engine::Key::P)) mainCanvas_->tools().SelectPencil();
  if (in.WasKeyPressed(engine::Key::E)) mainCanvas_->tools().SelectEraser();
  if (in.WasKeyPressed(engine::Key::B)) mainCanvas_->tools().SelectBaketsu();
  if (in.WasKeyPressed(engine::Key::G)) ToggleGrid();
  if (in.WasKeyPressed(engine::Key::Num0)) pinchToScale_.ResetScale();
  RefreshToolButtons();
  if (in.WasKeyPressed(engine::Key::S)) scissor();
}

void PaintSceneManager::HandleDrops() {
  const auto& dropped = input().DroppedFiles();
  if (dropped.empty()) return;
  if (mode() != Mode::Drawing) {
    ShowMessage("いまは がぞうを よみこめません", "Finish what you are doing first, then drop the image again");
    return;
  }
  if (dropped.size() > 1) engine::Log::Message("Several files dropped; the first one is used");
  ImportFile(dropped.front());
}

void PaintSceneManager::RefreshPreview() {
  // Skipping during a stroke saves evaluating the whole picture for every pixel painted. The
  // revision is not recorded then, so the first call after the stroke still sees the change.
  if (mainCanvas_->Revision() == previewRevision_ || mainCanvas_->IsStroking()) return;
  previewRevision_ = mainCanvas_->Revision();
  // An error about the last "Done!" no longer holds once the drawing has changed.
  errorText_->node().SetActive(false);
  const engine::Picture& picture = mainCanvas_->GetNowAppliedTexture2D();
  if (!HasPaint(picture)) {
    previewText_->SetText(Both("まだ なにも かいてないよ", "Nothing drawn yet"));
    return;
  }
  auto preview = DrawingPreview::Of(picture, language_);
  if (!preview) {
    previewText_->SetText(Both("-", "-"));
    return;
  }
  // Builds three lines in one language, for example "Element Red", "Rank" with its label and "Cost
  // 3". Both languages are made up front, so the text can be resolved to either one later.
  auto text = [&](bool japanese) {
    return std::string(japanese ? "ぞくせい " : "Element ") + ElementName(preview->element, japanese) +
           (japanese ? "\nランク " : "\nRank ") + std::string(shell::chara_status::RankLabel(preview->rank)) +
           (japanese ? "\nコスト " : "\nCost ") + std::to_string(preview->cost);
  };
  previewText_->SetText(Both(text(true), text(false)));
}

// Dialog results come first, so nativeDialogOpen_ is already cleared when keys and drops ask for
// the mode. The preview comes last to take in what this frame's undo, redo or cut changed.
void PaintSceneManager::Update(float dt) {
  if (auto& completions = PaintPlatform::Of(engine()).completions) completions->Drain();
  HandleKeys();
  HandleDrops();
  if (scissorCanvas_->IsVisible()) {
    scissorCanvas_->Update(dt);
    scissorTint_->color = scissorCanvas_->Tint();
  }
  RefreshPreview();
}

void PaintSceneManager::GoBack() {
  // The discard dialog is not part of mode(), so it needs its own test to keep a second press from
  // opening it again.
  if (mode() != Mode::Drawing || discardDialog_->IsVisible()) return;
  // A blank canvas has nothing to lose, so no question is asked.
  if (!HasPaint(mainCanvas_->GetNowAppliedTexture2D())) return Leave();
  discardDialog_->Show([this] { Leave(); });
}

void PaintSceneManager::Leave() {
  // Works on a copy, so the function stays alive while it runs even if the shared one is replaced
  // during the call. With none set, the way back is the title.
  auto back = shell::ShareAllScenes::Paint::whenBack;
  if (back) {
    back();
    return;
  }
  shell::SceneChanger::Of(engine()).GoToTitle();
}

}  // namespace doodle::paint
