#include "paint/scene/PaintSceneManager.h"

#include <exception>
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

constexpr float kColumnWidth = 276;
constexpr float kLeftX = 32;
constexpr float kRightX = 1280 - 32 - kColumnWidth;
constexpr float kHalf = 130;  // a button in a two-column row
constexpr float kGap = kColumnWidth - 2 * kHalf;

// Transparent canvas pixels show as a soft checkerboard, one square per canvas pixel.
engine::PicturePtr Checkerboard() {
  auto picture = std::make_shared<engine::Picture>(BasePaintableCanvas::WIDTH, BasePaintableCanvas::HEIGHT);
  const engine::Rgba8 light{255, 255, 255, 255}, dark{226, 220, 232, 255};
  for (int y = 0; y < picture->height(); ++y)
    for (int x = 0; x < picture->width(); ++x) picture->Set(x, y, (x + y) % 2 ? dark : light);
  return picture;
}

// One-pixel lines between canvas pixels at the canvas's on-screen scale.
engine::PicturePtr PixelGridPicture(int scale) {
  const int side = BasePaintableCanvas::WIDTH * scale;
  auto picture = std::make_shared<engine::Picture>(side, side);
  // Mid grey shows on light and dark paint alike.
  const engine::Rgba8 line{90, 90, 110, 150};
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x % scale == 0 && x > 0) || (y % scale == 0 && y > 0)) picture->Set(x, y, line);
  return picture;
}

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
    case Z::Invalid: break;
  }
  return "-";
}

bool HasPaint(const engine::Picture& picture) {
  for (const engine::Rgba8& p : picture.pixels())
    if (p.a != 0) return true;
  return false;
}

}  // namespace

void RegisterPaintScene(engine::SceneManager& scenes) {
  scenes.Register("Paint", [](engine::SceneContext& context) { PaintSceneManager::Build(context); });
}

void PaintSceneManager::Build(engine::SceneContext& context) {
  Node& root = context.root;
  auto& m = root.AddComponent<PaintSceneManager>();
  layout::AddPanel(root, "Background", {0, 0, 1280, 720}, palette::Sky, {.outlined = false});

  // The canvas first, so the columns stay on top of it when it is zoomed.
  layout::AddPanel(root, "CanvasFrame",
                   {kCanvasRect.x - 8, kCanvasRect.y - 8, kCanvasRect.width + 16, kCanvasRect.height + 16},
                   palette::Ink, {.shadedBottom = false});
  Node& area = layout::AddNode(root, "CanvasArea", kCanvasRect);
  Node& canvasNode = layout::AddNode(area, "Canvas", {0, 0, kCanvasRect.width, kCanvasRect.height});
  canvasNode.AddComponent<ui::Image>(Checkerboard());
  Node& pictureNode = canvasNode.AddChild("CanvasPicture");
  pictureNode.fillParent = true;
  auto& pictureImage = pictureNode.AddComponent<ui::Image>();
  m.canvasView_ = &pictureNode.AddComponent<PaintCanvasView>(m.mainCanvas_, pictureImage);
  m.pixelGrid_ = &canvasNode.AddChild("PixelGrid");
  m.pixelGrid_->fillParent = true;
  m.pixelGrid_->AddComponent<ui::Image>(PixelGridPicture(kCanvasScale));
  m.pixelGrid_->SetActive(false);
  m.scissorOverlay_ = &canvasNode.AddChild("ScissorOverlay");
  m.scissorOverlay_->fillParent = true;
  m.scissorTint_ = &m.scissorOverlay_->AddComponent<ui::Image>(m.scissorCanvas_->Tint());
  Node& scissorPicture = m.scissorOverlay_->AddChild("ScissorPicture");
  scissorPicture.fillParent = true;
  auto& scissorImage = scissorPicture.AddComponent<ui::Image>();
  m.scissorView_ = &scissorPicture.AddComponent<PaintCanvasView>(m.scissorCanvas_, scissorImage);
  m.scissorOverlay_->SetActive(false);
  m.pinchToScale_.SetTarget(canvasNode);

  // Left column: back, tools, history, colour.
  layout::AddPanel(root, "LeftColumn", {kLeftX - 16, 16, kColumnWidth + 32, 688}, palette::Paper,
                   {.blocksPointers = true});
  // Covered by the cut and camera controls and by every panel, so Esc there stays theirs.
  layout::AddButton(root, "BackButton", {kLeftX, 32, kColumnWidth, 64}, Both("← もどる", "← Back"), [&m] {
    m.GoBack();
  }).shortcut = engine::Key::Escape;
  MyCanvas& canvas = *m.mainCanvas_;
  m.pencilButton_ = &layout::AddButton(root, "PencilButton", {kLeftX, 112, kHalf, 64}, Both("ペン", "Pencil"), [&m] {
    m.mainCanvas_->tools().SelectPencil();
    m.RefreshToolButtons();
  });
  m.eraserButton_ =
      &layout::AddButton(root, "EraserButton", {kLeftX + kHalf + kGap, 112, kHalf, 64}, Both("けす", "Eraser"), [&m] {
        m.mainCanvas_->tools().SelectEraser();
        m.RefreshToolButtons();
      });
  m.bucketButton_ = &layout::AddButton(root, "BucketButton", {kLeftX, 192, kHalf, 64}, Both("バケツ", "Bucket"), [&m] {
    m.mainCanvas_->tools().SelectBaketsu();
    m.RefreshToolButtons();
  });
  layout::AddButton(root, "ScissorsButton", {kLeftX + kHalf + kGap, 192, kHalf, 64}, Both("ハサミ", "Cut"),
                    [&m] { m.scissor(); });
  for (ui::Button* tool : {m.pencilButton_, m.eraserButton_, m.bucketButton_}) tool->disabledFill = palette::Gold;
  m.undoButton_ = &layout::AddButton(root, "UndoButton", {kLeftX, 272, kHalf, 64}, Both("もどす", "Undo"),
                                     [&canvas] { canvas.Undo(); });
  m.redoButton_ = &layout::AddButton(root, "RedoButton", {kLeftX + kHalf + kGap, 272, kHalf, 64},
                                     Both("すすむ", "Redo"), [&canvas] { canvas.Redo(); });
  m.colorPicker_ =
      &layout::AddNode(root, "ColorPicker", {kLeftX, 352, kColumnWidth, 208}).AddComponent<ui::ColorPicker>();
  m.colorSwatch_ = &layout::AddImage(root, "ColorSwatch", {kLeftX, 568, kHalf, 56}, palette::Ink);
  layout::AddButton(root, "GridButton", {kLeftX + kHalf + kGap, 568, kHalf, 56}, Both("マス目", "Grid"),
                    [&m] { m.ToggleGrid(); });
  layout::AddText(root, "KeysHint", {kLeftX, 632, kColumnWidth, 56},
                  Both("P E B S  Ctrl+Z/Y  Ctrl+ホイール", "P E B S  Ctrl+Z/Y  Ctrl+wheel"), 16);

  // Right column: finish, photo, camera, preview, errors.
  layout::AddPanel(root, "RightColumn", {kRightX - 16, 16, kColumnWidth + 32, 688}, palette::Paper,
                   {.blocksPointers = true});
  auto& finishButton = layout::AddButton(
      root, "FinishButton", {kRightX, 32, kColumnWidth, 80}, Both("できた！", "Done!"), [&m] { m.finish(); }, 48);
  finishButton.fill = palette::Gold;
  layout::AddButton(root, "PhotoButton", {kRightX, 128, kColumnWidth, 64}, Both("しゃしん", "Photo"),
                    [&m] { m.OpenGallery(); });
  layout::AddButton(root, "CameraButton", {kRightX, 208, kColumnWidth, 64}, Both("カメラ", "Camera"),
                    [&m] { m.startCamera(); });
  layout::AddPanel(root, "PreviewPanel", {kRightX, 288, kColumnWidth, 224}, palette::White);
  layout::AddText(root, "PreviewTitle", {kRightX + 16, 296, kColumnWidth - 32, 32},
                  Both("いまの え だと…", "This drawing gives"), 16);
  m.previewText_ = &layout::AddText(root, "PreviewText", {kRightX + 16, 336, kColumnWidth - 32, 160}, "", 32);
  m.errorText_ = &layout::AddText(root, "ErrorText", {kRightX, 528, kColumnWidth, 160}, "", 32);
  m.errorText_->color = palette::Fire;
  m.errorText_->node().SetActive(false);
  m.messageText_ = &layout::AddText(root, "MessageText", {kCanvasRect.x, 640, kCanvasRect.width, 64}, "", 16);
  m.messageText_->shadow = true;
  m.messageText_->color = palette::White;

  // Covers the normal tools while the scissors or the camera are active.
  m.normalToolsBlocker_ = &root.AddChild("NormalToolsBlocker");
  m.normalToolsBlocker_->fillParent = true;
  layout::AddPanel(*m.normalToolsBlocker_, "BlockerLeft", {kLeftX - 16, 16, kColumnWidth + 32, 688},
                   palette::WithAlpha(palette::Ink, 0.7f), {.outlined = false, .blocksPointers = true});
  layout::AddPanel(*m.normalToolsBlocker_, "BlockerRight", {kRightX - 16, 16, kColumnWidth + 32, 688},
                   palette::WithAlpha(palette::Ink, 0.7f), {.outlined = false, .blocksPointers = true});
  m.cutControls_ = &m.normalToolsBlocker_->AddChild("CutControls");
  m.cutControls_->fillParent = true;
  layout::AddText(*m.cutControls_, "CutHint", {kLeftX, 112, kColumnWidth, 192},
                  Both("のこしたい ところを ぐるっと かこんでね", "Draw around the part you want to keep"), 32)
      .color = palette::Paper;
  layout::AddButton(*m.cutControls_, "CutCancelButton", {kRightX, 32, kColumnWidth, 80},
                    Both("やめる (Esc)", "Cancel (Esc)"), [&m] { m.CancelScissor(); });
  m.cameraControls_ = &m.normalToolsBlocker_->AddChild("CameraControls");
  m.cameraControls_->fillParent = true;
  m.cameraOkButton_ = &layout::AddButton(
      *m.cameraControls_, "CameraOkButton", {kRightX, 32, kColumnWidth, 80}, Both("とる", "Take"),
      [&m] { m.endCamera(true); }, 48);
  m.cameraOkButton_->fill = palette::Gold;
  m.cameraCancelButton_ = &layout::AddButton(*m.cameraControls_, "CameraCancelButton", {kRightX, 128, kColumnWidth, 64},
                                             Both("やめる (Esc)", "Cancel (Esc)"), [&m] { m.endCamera(false); });

  // The camera panel over the canvas: the live square at 8×.
  Node& cameraNode = layout::AddNode(root, "CameraPanel", kCanvasRect);
  cameraNode.AddComponent<ui::Panel>(palette::Night);
  auto& preview = layout::AddNode(cameraNode, "CameraPreview", {100, 60, 400, 400}).AddComponent<ui::Image>();
  // Only shown while there is no picture (starting, or no camera), so it takes the middle.
  auto& cameraMessage = layout::AddText(cameraNode, "CameraMessage", {32, 200, 536, 176}, "", 32);
  cameraMessage.color = palette::Paper;
  m.cameraCanvas_ = &cameraNode.AddComponent<WebCam>(m.mainCanvas_, preview, cameraMessage, [] {
    return PaintPlatform::Current().openCamera ? PaintPlatform::Current().openCamera() : nullptr;
  });
  m.cameraCanvas_->OnStateChanged = [&m] { m.cameraOkButton_->interactable = m.cameraCanvas_->HasFrame(); };

  m.cropper_ = &ImageCropper::Build(root);
  m.fileList_ = &FileListPanel::Build(root);
  m.nameAndColorSetting_ = &NameAndColorSetting::Build(root);
  m.discardDialog_ =
      &sceneutil::ConfirmDialog::Build(root, "DiscardDrawing",
                                       {Both("この えを すてる？", "Discard this drawing?"), Both("すてる", "Discard"),
                                        Both("かきつづける", "Keep drawing")});
  m.nameAndColorSetting_->OnCancel = [&m] { m.errorText_->node().SetActive(false); };

  m.pinchInput_ = &root.AddComponent<PinchInput>();
  m.pinchInput_->validArea = {kCanvasRect.x / engine::kCanvasWidth, kCanvasRect.y / engine::kCanvasHeight,
                              kCanvasRect.width / engine::kCanvasWidth, kCanvasRect.height / engine::kCanvasHeight};
  m.pinchInput_->OnPinchStart = [&m](float width, engine::Vec2 centre) { m.pinchToScale_.OnPinchStart(width, centre); };
  m.pinchInput_->OnPinch = [&m](float width, float delta, float ratio) {
    m.pinchToScale_.OnPinch(width, delta, ratio);
  };

  // What the scene looks like before its first Update.
  m.normalToolsBlocker_->SetActive(false);
  cameraNode.SetActive(false);
  m.RefreshToolButtons();
}

void PaintSceneManager::Start() {
  language_ = SceneLanguage();
  mainCanvas_->OnChangeTexture2dHistoryAndRedoList = [this] { RefreshToolButtons(); };
  colorPicker_->SetColor(mainCanvas_->tools().Color());
  colorPicker_->onColorChanged.push_back([this](engine::Color color) {
    mainCanvas_->tools().SetColor(color);
    colorSwatch_->color = color;
  });
  colorSwatch_->color = mainCanvas_->tools().Color();
  RefreshToolButtons();
  RefreshPreview();
  // Finishing checks and stores against the whole roster: read it while the scene loads, not then.
  if (Status s = store::Repository::WarmUp(); !s) engine::Log::Warning("Paint: " + s.message());
}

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
  if (shown) canvasView_->node().engine().Select(nullptr);
}

void PaintSceneManager::ToggleGrid() { pixelGrid_->SetActive(!pixelGrid_->activeSelf()); }
bool PaintSceneManager::GridShown() const { return pixelGrid_->activeSelf(); }

// ---- finish ---------------------------------------------------------------------------------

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
  auto duplicate = store::Repository::HasCharactorWithPicture(charactor->base64image);
  if (!duplicate) {
    // Without the stored list a duplicate cannot be ruled out; nothing is stored.
    engine::Log::Error("Stored characters unreadable: " + duplicate.message());
    showError("ほぞんした キャラクターが よめません", "Your saved characters cannot be read: " + duplicate.message());
    return;
  }
  if (*duplicate) {
    showError("おなじ え の キャラクターが もう いるよ。すこし かえてみてね",
              "You already have a character with this exact picture. Change it a little!");
    return;
  }
  canvasView_->node().engine().Select(nullptr);
  nameAndColorSetting_->Show(std::move(charactor), language_, shell::ShareAllScenes::Paint::whenCharaCreated);
}

// ---- scissors -------------------------------------------------------------------------------

void PaintSceneManager::scissor() {
  if (mode() != Mode::Drawing) return;
  mainCanvas_->CancelPointers();
  SetBlocker(true);
  cutControls_->SetActive(true);
  cameraControls_->SetActive(false);
  scissorOverlay_->SetActive(true);
  std::weak_ptr<bool> alive = alive_;
  scissorCanvas_->Show(*mainCanvas_, [this, alive] {
    if (alive.expired()) return;
    SetBlocker(false);
    scissorOverlay_->SetActive(false);
    engine().audio().PlaySe("scissor");
  });
  scissorView_->Refresh();
}

void PaintSceneManager::CancelScissor() {
  if (!scissorCanvas_->IsVisible()) return;
  scissorCanvas_->Cancel();
  scissorOverlay_->SetActive(false);
  SetBlocker(false);
}

// ---- camera ---------------------------------------------------------------------------------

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
  if (ok) cameraCanvas_->Gousei();
  cameraCanvas_->Hide();
}

// ---- photo import ---------------------------------------------------------------------------

void PaintSceneManager::OpenGallery() {
  if (mode() != Mode::Drawing) return;
  std::weak_ptr<bool> alive = alive_;
  auto chosen = [this, alive](std::optional<std::filesystem::path> path) {
    if (alive.expired()) return;
    nativeDialogOpen_ = false;
    if (path) ImportFile(*path);
  };
  PaintPlatform& platform = PaintPlatform::Current();
  if (platform.openFileDialog) {
    nativeDialogOpen_ = true;
    if (platform.openFileDialog("Select Image", chosen)) return;
    nativeDialogOpen_ = false;
  }
  fileList_->Show(platform.pictureFolders, [this, alive](std::optional<std::filesystem::path> path) {
    if (alive.expired()) return;
    if (path) ImportFile(*path);
  });
}

void PaintSceneManager::ImportFile(const std::filesystem::path& path) {
  const PaintPlatform& platform = PaintPlatform::Current();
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
  if (picture.width() > ImportLayout::kMaxSourceSide || picture.height() > ImportLayout::kMaxSourceSide) {
    ShowMessage("がぞうが おおきすぎます", "The image is too big (at most 8192 pixels a side)");
    return;
  }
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
  if (!*laid) return;
  if (Status composed = mainCanvas_->Compose(**laid); !composed)
    ShowMessage("がぞうを つかえませんでした", "Could not use the image: " + composed.message());
}

// ---- every frame ----------------------------------------------------------------------------

bool PaintSceneManager::Typing() const {
  engine::Node* selected = canvasView_->node().engine().Selected();
  if (!selected) return false;
  for (auto& behaviour : selected->behaviours())
    if (behaviour->WantsTextInput()) return true;
  return false;
}

void PaintSceneManager::HandleKeys() {
  engine::Input& in = input();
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
    return;
  }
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
  if (mainCanvas_->Revision() == previewRevision_ || mainCanvas_->IsStroking()) return;
  previewRevision_ = mainCanvas_->Revision();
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
  auto text = [&](bool japanese) {
    return std::string(japanese ? "ぞくせい " : "Element ") + ElementName(preview->element, japanese) +
           (japanese ? "\nランク " : "\nRank ") + std::to_string(preview->rank) + (japanese ? "\nコスト " : "\nCost ") +
           std::to_string(preview->cost);
  };
  previewText_->SetText(Both(text(true), text(false)));
}

void PaintSceneManager::Update(float dt) {
  if (auto& completions = PaintPlatform::Current().completions) completions->Drain();
  HandleKeys();
  HandleDrops();
  if (scissorCanvas_->IsVisible()) {
    scissorCanvas_->Update(dt);
    scissorTint_->color = scissorCanvas_->Tint();
  }
  RefreshPreview();
}

void PaintSceneManager::GoBack() {
  if (mode() != Mode::Drawing || discardDialog_->IsVisible()) return;
  if (!HasPaint(mainCanvas_->GetNowAppliedTexture2D())) return Leave();
  discardDialog_->Show([this] { Leave(); });
}

void PaintSceneManager::Leave() {
  auto back = shell::ShareAllScenes::Paint::whenBack;
  if (back) {
    back();
    return;
  }
  shell::SceneChanger::Of(engine()).GoToTitle();
}

}  // namespace doodle::paint
