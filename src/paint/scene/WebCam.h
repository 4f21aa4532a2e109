#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Picture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "paint/MyCanvas.h"
#include "paint/scene/ImageSource.h"

namespace doodle::paint {

// The camera panel: while shown it reads the stream's newest frame every frame, keeps the
// lower-left square resized to 50 × 50 and shows it. The stream is opened once when the panel
// shows (never again frame after frame when it fails) and stopped when it hides.
class WebCam : public engine::Behaviour {
 public:
  static constexpr int INPUT_SIZE = 50;
  static constexpr int FPS = 30;

  // Makes a stream; unset or returning null means there is no camera.
  using SourceFactory = std::function<std::unique_ptr<ImageSource>()>;

  WebCam(std::shared_ptr<MyCanvas> myCanvas, engine::ui::Image& rawImage, engine::ui::Text& message,
         SourceFactory factory);

  void Show();
  void Hide();
  bool IsVisible() const;
  bool HasFrame() const { return latest_.has_value(); }
  const std::optional<engine::Picture>& LatestFrame() const { return latest_; }
  // Lays the latest frame under the drawing (one undo step); false, changing nothing, before the
  // first frame.
  bool Gousei();
  // Raised when the first frame arrives and when the stream fails (OK becomes possible or not).
  std::function<void()> OnStateChanged;

  void Update(float dt) override;
  void OnDisable() override { StopStream(); }

 private:
  void StopStream();
  void SetMessage(engine::ui::TextValue text);

  std::shared_ptr<MyCanvas> myCanvas_;
  engine::ui::Image& rawImage_;
  engine::ui::Text& message_;
  SourceFactory factory_;
  std::unique_ptr<ImageSource> webCamTexture_;
  std::optional<engine::Picture> latest_;
  bool failed_ = false;
};

}  // namespace doodle::paint
