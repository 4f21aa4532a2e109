/*
 * Runs the camera panel from opening the stream to laying a picture under the drawing. Show opens
 * the stream, Update turns its frames into a small square kept in latest_ and shown in rawImage_,
 * and Gousei composes that square into the canvas. A failure sets failed_, which keeps Update idle
 * until the next Show. OnStateChanged is raised after the state is settled, so a listener can
 * query HasFrame at once.
 */
#include "paint/scene/WebCam.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "paint/scene/CameraFrame.h"
#include "sceneutil/Layout.h"

namespace doodle::paint {

namespace layout = sceneutil::layout;
using layout::Both;

WebCam::WebCam(std::shared_ptr<MyCanvas> myCanvas, engine::ui::Image& rawImage, engine::ui::Text& message,
               SourceFactory factory)
    : myCanvas_(std::move(myCanvas)), rawImage_(rawImage), message_(message), factory_(std::move(factory)) {}

// An empty text also hides the message's node, which is how Update clears the starting notice.
void WebCam::SetMessage(engine::ui::TextValue text) {
  message_.SetText(std::move(text));
  message_.node().SetActive(!message_.value.Resolve(false).empty());
}

void WebCam::Show() {
  // Dropping the old frame makes Gousei return false until this session delivers one.
  latest_.reset();
  failed_ = false;
  rawImage_.picture = nullptr;
  // Hidden until the first frame: an empty image would show as a blank white square.
  rawImage_.node().SetActive(false);
  node().SetActive(true);
  SetMessage(Both("カメラを じゅんびしています…", "Starting the camera..."));
  if (!webCamTexture_ && factory_) webCamTexture_ = factory_();
  Status started = webCamTexture_ ? webCamTexture_->Start(INPUT_SIZE, INPUT_SIZE, FPS)
                                  : Status(Error{"this device has no camera support"});
  if (!started) {
    failed_ = true;
    // Releasing the failed stream lets the next Show ask the factory for a new one.
    webCamTexture_.reset();
    engine::Log::Warning("No camera: " + started.message());
    SetMessage(Both("カメラが みつかりません\n" + started.message(), "No camera found.\n" + started.message()));
  }
  if (OnStateChanged) OnStateChanged();
}

bool WebCam::IsVisible() const { return node().activeSelf(); }

void WebCam::Hide() {
  StopStream();
  node().SetActive(false);
}

// Does nothing without a stream, so Hide, OnDisable and a lost camera can all call it in any
// order.
void WebCam::StopStream() {
  if (webCamTexture_) webCamTexture_->Stop();
  webCamTexture_.reset();
}

bool WebCam::Gousei() {
  // latest_ outlives the stream, so the last picture can still be composed after the camera has
  // stopped.
  if (!latest_) return false;
  Status composed = myCanvas_->Compose(*latest_);
  if (!composed) {
    engine::Log::Warning("Camera frame not composed: " + composed.message());
    return false;
  }
  return true;
}

void WebCam::Update(float) {
  if (failed_ || !webCamTexture_) return;
  if (!webCamTexture_->IsPlaying()) {
    // Lost (unplugged); reopening it every frame would stall the game, so say so once.
    failed_ = true;
    StopStream();
    SetMessage(Both("カメラが とまりました", "The camera stopped."));
    if (OnStateChanged) OnStateChanged();
    return;
  }
  std::optional<engine::Picture> frame = webCamTexture_->TakeFrame();
  // No new frame this time: the previous picture stays on show.
  if (!frame || frame->empty()) return;
  // Must be read before latest_ is assigned below, or the first frame would never be noticed and
  // the image would stay hidden.
  const bool first = !latest_;
  latest_ = CameraFrame::LowerLeftSquare(*frame, INPUT_SIZE);
  // The image gets its own copy, so replacing latest_ later does not alter a picture already
  // handed out.
  rawImage_.picture = std::make_shared<engine::Picture>(*latest_);
  if (first) {
    rawImage_.node().SetActive(true);
    SetMessage("");
    if (OnStateChanged) OnStateChanged();
  }
}

}  // namespace doodle::paint
