#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Picture.h"
#include "engine/Result.h"
#include "paint/scene/ImageSource.h"

namespace doodle::app {

// A webcam through V4L2: memory-mapped buffers read without blocking, YUYV or MJPEG frames into
// RGBA. The device is $DOODLE_BRAWL_CAMERA, else the first /dev/videoN that can capture.
class V4l2Camera : public paint::ImageSource {
 public:
  V4l2Camera() = default;
  ~V4l2Camera() override { Stop(); }
  V4l2Camera(const V4l2Camera&) = delete;
  V4l2Camera& operator=(const V4l2Camera&) = delete;

  Status Start(int width, int height, int fps) override;
  bool IsPlaying() const override { return playing_; }
  void Stop() override;
  std::optional<engine::Picture> TakeFrame() override;

 private:
  Status Open(const std::string& device, int width, int height, int fps);
  std::optional<engine::Picture> Convert(const uint8_t* data, size_t used) const;

  struct Buffer {
    void* start = nullptr;
    size_t length = 0;
  };
  int fd_ = -1;
  bool playing_ = false;
  bool mjpeg_ = false;
  int width_ = 0, height_ = 0;
  size_t stride_ = 0;
  std::vector<Buffer> buffers_;
};

}  // namespace doodle::app
