// The paint scene's factory: the canvas, the two tool columns and the panels over them.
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
// Mirrors the left margin: 1280 - 32 - 276 = 972.
constexpr float kRightX = 1280 - 32 - kColumnWidth;
constexpr float kHalf = 130;  // a button in a two-column row
// What two half buttons leave of the column: 276 - 2 × 130 = 16.
constexpr float kGap = kColumnWidth - 2 * kHalf;

// Transparent canvas pixels show as a soft checkerboard, one square per canvas pixel.
engine::PicturePtr Checkerboard() {
  auto picture = std::make_shared<engine::Picture>(BasePaintableCanvas::WIDTH, BasePaintableCanvas::HEIGHT);
  const engine::Rgba8 light{255, 255, 255, 255}, dark{226, 220, 232, 255};
  // The parity of x + y picks the colour, so neighbours sharing a side differ: (0, 0) is light,
  // (1, 0) and (0, 1) are dark, (1, 1) is light again.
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

}  // namespace

void RegisterPaintScene(engine::SceneManager& scenes) {
  scenes.Register("Paint", [](engine::SceneContext& context) { PaintSceneManager::Build(context); });
}

// Creates the nodes and fills in the manager's pointers, which Start and the button callbacks then
// use without null checks. Sibling order matters, since later nodes lie over earlier ones. The
// callbacks capture the manager by reference; it is a component of the root that the buttons hang
// under. Its two canvases must exist as soon as it is constructed, because the views receive them
// here.
void PaintSceneManager::Build(engine::SceneContext& context) {
  Node& root = context.root;
  auto& m = root.AddComponent<PaintSceneManager>();
  layout::AddPanel(root, "Background", {0, 0, 1280, 720}, palette::Sky, {.outlined = false});

  // The canvas first, so the columns stay on top of it when it is zoomed.
  layout::AddPanel(root, "CanvasFrame",
                   {kCanvasRect.x - 8, kCanvasRect.y - 8, kCanvasRect.width + 16, kCanvasRect.height + 16},
                   palette::Ink, {.shadedBottom = false});
  // The area stays put while the node inside it is the one that zooms. Whatever should scale with
  // the drawing has to hang under that inner node: checkerboard, picture, grid and scissors
  // overlay, in that order from the bottom up.
  Node& area = layout::AddNode(root, "CanvasArea", kCanvasRect);
  Node& canvasNode = layout::AddNode(area, "Canvas", {0, 0, kCanvasRect.width, kCanvasRect.height});
  canvasNode.AddComponent<ui::Image>(Checkerboard());
  Node& pictureNode = canvasNode.AddChild("CanvasPicture");
  // Filling the parent keeps the picture's rectangle equal to the zoomed canvas, which
  // PaintCanvasView relies on when it converts pointer positions.
  pictureNode.fillParent = true;
  auto& pictureImage = pictureNode.AddComponent<ui::Image>();
  // The view draws into the image given here, so the image must be added first. Its constructor
  // already calls Refresh, so the picture is there before the first frame.
  m.canvasView_ = &pictureNode.AddComponent<PaintCanvasView>(m.mainCanvas_, pictureImage);
  m.pixelGrid_ = &canvasNode.AddChild("PixelGrid");
  m.pixelGrid_->fillParent = true;
  m.pixelGrid_->AddComponent<ui::Image>(PixelGridPicture(kCanvasScale));
  m.pixelGrid_->SetActive(false);
  m.scissorOverlay_ = &canvasNode.AddChild("ScissorOverlay");
  m.scissorOverlay_->fillParent = true;
  // The tint belongs to the overlay node itself and the scissors' picture to a child, so the
  // outline being drawn appears over the tint. The manager's Update renews the tint's colour while
  // the cut is active.
  m.scissorTint_ = &m.scissorOverlay_->AddComponent<ui::Image>(m.scissorCanvas_->Tint());
  Node& scissorPicture = m.scissorOverlay_->AddChild("ScissorPicture");
  scissorPicture.fillParent = true;
  auto& scissorImage = scissorPicture.AddComponent<ui::Image>();
  m.scissorView_ = &scissorPicture.AddComponent<PaintCanvasView>(m.scissorCanvas_, scissorImage);
  m.scissorOverlay_->SetActive(false);
  // Both pinching and Ctrl+wheel zoom go through pinchToScale_, so this one target serves them
  // both.
  m.pinchToScale_.SetTarget(canvasNode);

  // Left column: back, tools, history, colour.
  layout::AddPanel(root, "LeftColumn", {kLeftX - 16, 16, kColumnWidth + 32, 688}, palette::Paper,
                   {.blocksPointers = true});
  // Covered by the cut and camera controls and by every panel, so Esc there stays theirs.
  layout::AddButton(root, "BackButton", {kLeftX, 32, kColumnWidth, 64}, Both("← もどる", "← Back"), [&m] {
    m.GoBack();
  }).shortcut = engine::Key::Escape;
  // The undo and redo callbacks capture this reference, which names the canvas object and not the
  // local, so they still work after Build returns. They would keep acting on the old canvas if
  // mainCanvas_ were ever pointed at another one.
  MyCanvas& canvas = *m.mainCanvas_;
  // A tool change is not a history change, so each of the three tool callbacks has to refresh the
  // buttons itself.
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
  // RefreshToolButtons switches off a tool button that cannot be pressed, and that button then
  // shows gold. The scissors button is left out because it starts an action and is not part of
  // that refresh.
  for (ui::Button* tool : {m.pencilButton_, m.eraserButton_, m.bucketButton_}) tool->disabledFill = palette::Gold;
  // Undo and redo need no refresh in their callbacks: the canvas reports history changes through
  // the handler that Start installs.
  m.undoButton_ = &layout::AddButton(root, "UndoButton", {kLeftX, 272, kHalf, 64}, Both("もどす", "Undo"),
                                     [&canvas] { canvas.Undo(); });
  m.redoButton_ = &layout::AddButton(root, "RedoButton", {kLeftX + kHalf + kGap, 272, kHalf, 64},
                                     Both("すすむ", "Redo"), [&canvas] { canvas.Redo(); });
  // Its handle reaches three UI pixels past the square: the gap keeps it off the swatch below.
  m.colorPicker_ =
      &layout::AddNode(root, "ColorPicker", {kLeftX, 352, kColumnWidth, 200}).AddComponent<ui::ColorPicker>();
  // Ink only stands in until Start copies the current tool colour here; after that the swatch
  // follows the picker.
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
  // Left empty here; RefreshPreview fills it, first from Start and then whenever the drawing has
  // changed.
  m.previewText_ = &layout::AddText(root, "PreviewText", {kRightX + 16, 336, kColumnWidth - 32, 160}, "", 32);
  // Four lines at 32 px: the longest message still reads at full size.
  m.errorText_ = &layout::AddText(root, "ErrorText", {kRightX, 520, kColumnWidth, 176}, "", 32);
  m.errorText_->color = palette::Fire;
  // Hiding the node is what clears an error. ErrorText() reports nothing while it is inactive, so
  // the old words may stay in it.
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
  // The cut and camera controls are children of the blocker, so hiding the blocker hides either
  // set. They come after its dimming panels and therefore lie above them. Both are created active:
  // scissor() and startCamera() must each show their own set and hide the other.
  m.cutControls_ = &m.normalToolsBlocker_->AddChild("CutControls");
  m.cutControls_->fillParent = true;
  // On its own card: over the dimmed tool buttons the words would mix with their labels.
  Node& cutHint = layout::AddPanel(*m.cutControls_, "CutHintCard", {kLeftX, 112, kColumnWidth, 224}, palette::Paper);
  layout::AddText(cutHint, "CutHint", {16, 16, kColumnWidth - 32, 192},
                  Both("のこしたい ところを ぐるっと かこんでね", "Draw around the part you want to keep"), 32);
  layout::AddButton(*m.cutControls_, "CutCancelButton", {kRightX, 32, kColumnWidth, 80},
                    Both("やめる (Esc)", "Cancel (Esc)"), [&m] { m.CancelScissor(); });
  m.cameraControls_ = &m.normalToolsBlocker_->AddChild("CameraControls");
  m.cameraControls_->fillParent = true;
  // Being able to press this depends on a frame: startCamera() switches it off, and the state
  // callback below switches it on once there is something to take.
  m.cameraOkButton_ = &layout::AddButton(
      *m.cameraControls_, "CameraOkButton", {kRightX, 32, kColumnWidth, 80}, Both("とる", "Take"),
      [&m] { m.endCamera(true); }, 48);
  m.cameraOkButton_->fill = palette::Gold;
  m.cameraCancelButton_ = &layout::AddButton(*m.cameraControls_, "CameraCancelButton", {kRightX, 128, kColumnWidth, 64},
                                             Both("やめる (Esc)", "Cancel (Esc)"), [&m] { m.endCamera(false); });

  // The camera panel over the canvas: the live square at 8×.
  Node& cameraNode = layout::AddNode(root, "CameraPanel", kCanvasRect);
  cameraNode.AddComponent<ui::Panel>(palette::Night);
  // 400 is 50 canvas pixels at 8 units each.
  auto& preview = layout::AddNode(cameraNode, "CameraPreview", {100, 60, 400, 400}).AddComponent<ui::Image>();
  // Only shown while there is no picture (starting, or no camera), so it takes the middle.
  auto& cameraMessage = layout::AddText(cameraNode, "CameraMessage", {32, 200, 536, 176}, "", 32);
  cameraMessage.color = palette::Paper;
  // The platform is looked up when the function runs, not while the scene is built, so an
  // openCamera installed later still counts. A null stream tells the panel that the machine offers
  // no camera.
  m.cameraCanvas_ = &cameraNode.AddComponent<WebCam>(m.mainCanvas_, preview, cameraMessage, [&m] {
    PaintPlatform& platform = PaintPlatform::Of(m.engine());
    return platform.openCamera ? platform.openCamera() : nullptr;
  });
  m.cameraCanvas_->OnStateChanged = [&m] { m.cameraOkButton_->interactable = m.cameraCanvas_->HasFrame(); };

  // These panels are added after the columns and the camera so that they cover them when shown.
  // mode() asks the first three whether they are visible, so they have to exist before anything
  // calls it.
  m.cropper_ = &ImageCropper::Build(root);
  m.fileList_ = &FileListPanel::Build(root);
  m.nameAndColorSetting_ = &NameAndColorSetting::Build(root);
  m.discardDialog_ =
      &sceneutil::ConfirmDialog::Build(root, "DiscardDrawing",
                                       {Both("この えを すてる？", "Discard this drawing?"), Both("すてる", "Discard"),
                                        Both("かきつづける", "Keep drawing")});
  // Cancelling keeps the drawing, so only an old error has to go.
  m.nameAndColorSetting_->OnCancel = [&m] { m.errorText_->node().SetActive(false); };

  m.pinchInput_ = &root.AddComponent<PinchInput>();
  // The pinch area is given as fractions of the UI canvas, not in units: on a canvas 1280 wide, an
  // x of 320 becomes 0.25.
  m.pinchInput_->validArea = {kCanvasRect.x / engine::kCanvasWidth, kCanvasRect.y / engine::kCanvasHeight,
                              kCanvasRect.width / engine::kCanvasWidth, kCanvasRect.height / engine::kCanvasHeight};
  m.pinchInput_->OnPinchStart = [&m](float width, engine::Vec2 centre) { m.pinchToScale_.OnPinchStart(width, centre); };
  m.pinchInput_->OnPinch = [&m](float width, float delta, float ratio) {
    m.pinchToScale_.OnPinch(width, delta, ratio);
  };

  // What the scene looks like before its first Update.
  m.normalToolsBlocker_->SetActive(false);
  cameraNode.SetActive(false);
  // Has to come after the five tool and history buttons are made, since it writes to all of them.
  m.RefreshToolButtons();
}

}  // namespace doodle::paint
