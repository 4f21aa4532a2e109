#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Language.h"
#include "engine/Behaviour.h"
#include "engine/Picture.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "paint/MyCanvas.h"
#include "paint/ScissorCanvas.h"
#include "paint/scene/PinchToScale.h"
#include "sceneutil/ConfirmDialog.h"

namespace doodle::paint {

class FileListPanel;
class ImageCropper;
class NameAndColorSetting;
class PaintCanvasView;
class PinchInput;
class WebCam;

// The "Paint" scene's controller: the drawing canvas shown big, its tools, the scissors, photo
// import (file dialog or our own list, drag and drop, our cropper), the camera, pinch and wheel
// zoom, a live preview of what the drawing would become, and finish → name panel → store →
// ShareAllScenes::Paint::whenCharaCreated.
class PaintSceneManager : public engine::Behaviour {
 public:
  // The local-store key of the folder the photo list showed last.
  static constexpr const char* kPhotoFolderKey = "photo-folder";
  static constexpr int kCanvasScale = 12;  // 50 × 50 at 12× = 600 px, the largest that fits
  static constexpr engine::Rect kCanvasRect{340, 32, 600, 600};

  enum class Mode { Drawing, Cutting, Camera, ChoosingFile, Cropping, Finishing };

  // The scene factory: builds every node and this controller on the root.
  static void Build(engine::SceneContext& context);

  Mode mode() const;
  MyCanvas& mainCanvas() { return *mainCanvas_; }
  ScissorCanvas& scissorCanvas() { return *scissorCanvas_; }
  PaintCanvasView& canvasView() { return *canvasView_; }
  PaintCanvasView& scissorView() { return *scissorView_; }
  ImageCropper& cropper() { return *cropper_; }
  NameAndColorSetting& nameAndColorSetting() { return *nameAndColorSetting_; }
  sceneutil::ConfirmDialog& discardDialog() { return *discardDialog_; }
  WebCam& cameraCanvas() { return *cameraCanvas_; }
  PinchToScale& zoom() { return pinchToScale_; }
  core::LANGUAGE language() const { return language_; }

  void finish();
  void scissor();
  void CancelScissor();
  void startCamera();
  void endCamera(bool ok);
  // The "Select Image" file chooser (native when there is one, else our own list).
  void OpenGallery();
  // Loads and crops an image file; a file that does not load stops here with a message, the
  // drawing unchanged.
  void ImportFile(const std::filesystem::path& path);
  // Shows the cropper with a decoded picture; the crop is laid under the drawing.
  void ImportPicture(engine::Picture picture);
  void ToggleGrid();
  bool GridShown() const;

  // The last notice shown under the canvas (import and camera problems), empty when none.
  std::string_view Message() const;
  std::string_view ErrorText() const;
  std::string_view PreviewText() const;

  void Start() override;
  void Update(float dt) override;

 private:
  void ApplyCropped(std::optional<engine::Picture> cropped);
  void ShowMessage(std::string japanese, std::string english);
  void SetBlocker(bool shown);
  void RefreshToolButtons();
  void RefreshPreview();
  void HandleKeys();
  void HandleDrops();
  // Asks before throwing a drawing away; then returns to the screen that opened the paint scene.
  void GoBack();
  void Leave();
  bool Typing() const;

  std::shared_ptr<MyCanvas> mainCanvas_ = std::make_shared<MyCanvas>();
  std::shared_ptr<ScissorCanvas> scissorCanvas_ = std::make_shared<ScissorCanvas>();
  PaintCanvasView* canvasView_ = nullptr;
  PaintCanvasView* scissorView_ = nullptr;
  engine::ui::Image* scissorTint_ = nullptr;
  engine::Node* scissorOverlay_ = nullptr;
  engine::Node* pixelGrid_ = nullptr;
  engine::Node* normalToolsBlocker_ = nullptr;
  engine::Node* cutControls_ = nullptr;
  engine::Node* cameraControls_ = nullptr;
  engine::ui::Text* errorText_ = nullptr;
  engine::ui::Text* messageText_ = nullptr;
  engine::ui::Text* previewText_ = nullptr;
  engine::ui::Image* colorSwatch_ = nullptr;
  engine::ui::ColorPicker* colorPicker_ = nullptr;
  engine::ui::Button* pencilButton_ = nullptr;
  engine::ui::Button* eraserButton_ = nullptr;
  engine::ui::Button* bucketButton_ = nullptr;
  engine::ui::Button* undoButton_ = nullptr;
  engine::ui::Button* redoButton_ = nullptr;
  engine::ui::Button* cameraOkButton_ = nullptr;
  engine::ui::Button* cameraCancelButton_ = nullptr;
  ImageCropper* cropper_ = nullptr;
  FileListPanel* fileList_ = nullptr;
  NameAndColorSetting* nameAndColorSetting_ = nullptr;
  sceneutil::ConfirmDialog* discardDialog_ = nullptr;
  WebCam* cameraCanvas_ = nullptr;
  PinchInput* pinchInput_ = nullptr;
  PinchToScale pinchToScale_;
  core::LANGUAGE language_ = core::LANGUAGE::ENGLISH;
  bool nativeDialogOpen_ = false;
  uint64_t previewRevision_ = UINT64_MAX;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers "Paint" (replacing any placeholder of that name).
void RegisterPaintScene(engine::SceneManager& scenes);

}  // namespace doodle::paint
