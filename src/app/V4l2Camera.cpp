/*
 * Captures webcam pictures through V4L2 with memory-mapped buffers. Start chooses a device, and
 * Open agrees a format with the driver, maps and queues the buffers and turns streaming on.
 * TakeFrame then takes filled buffers, converts them and queues them again. Stop undoes whatever
 * Open got done, so it also serves as the clean-up when a step fails.
 */
#include "app/V4l2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/SdlPaintPlatform.h"
#include "engine/Log.h"
#include "paint/scene/CameraFrame.h"

namespace doodle::app {
namespace {

// A signal can interrupt an ioctl before it has done its work; that is no failure, so the call is
// made again.
int Ioctl(int fd, unsigned long request, void* arg) {
  int result;
  do result = ioctl(fd, request, arg);
  while (result == -1 && errno == EINTR);
  return result;
}

constexpr int kBuffers = 4;

}  // namespace

Status V4l2Camera::Start(int width, int height, int fps) {
  // A running camera is left as it is, even if another size or rate is asked for.
  if (playing_) return {};
  // A device named by the player is the only one tried, and its error is returned as it is.
  if (const char* chosen = std::getenv("DOODLE_BRAWL_CAMERA"); chosen && *chosen)
    return Open(chosen, width, height, fps);
  std::string reasons;
  for (int i = 0; i < 10; ++i) {
    const std::string device = "/dev/video" + std::to_string(i);
    if (access(device.c_str(), F_OK) != 0) continue;
    Status opened = Open(device, width, height, fps);
    if (opened) return {};
    // Only the last device's reason is kept for the final error.
    reasons = opened.message();
  }
  return Error{reasons.empty() ? "no camera device (/dev/video*) on this machine" : reasons};
}

Status V4l2Camera::Open(const std::string& device, int width, int height, int fps) {
  Stop();
  // O_NONBLOCK makes taking a buffer fail with EAGAIN when no frame is ready; TakeFrame depends on
  // that to return without waiting.
  fd_ = open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return Error{"cannot open " + device + ": " + std::strerror(errno)};
  auto fail = [&](const std::string& what) {
    // The text is made before Stop, whose own calls could change errno.
    const std::string message = device + ": " + what + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
    Stop();
    return Status(Error{message});
  };
  v4l2_capability capability{};
  if (Ioctl(fd_, VIDIOC_QUERYCAP, &capability) != 0) return fail("not a video device");
  // One camera may have several device nodes. device_caps describes this node, while capabilities
  // covers the whole device, so it is used only when the driver gives nothing finer.
  const uint32_t caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return fail("cannot capture video");

  bool formatSet = false;
  // YUYV comes first because it needs no JPEG decoding. The driver may put another format in place
  // of the one asked for and still report success, so the answer is compared too.
  for (uint32_t pixelFormat : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<uint32_t>(width);
    format.fmt.pix.height = static_cast<uint32_t>(height);
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(fd_, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != pixelFormat) continue;
    // The driver picks the nearest size it has; keep it within what a frame can sensibly be.
    if (format.fmt.pix.width == 0 || format.fmt.pix.height == 0 || format.fmt.pix.width > 8192 ||
        format.fmt.pix.height > 8192)
      continue;
    mjpeg_ = pixelFormat == V4L2_PIX_FMT_MJPEG;
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    // YUYV takes 2 bytes a pixel, so a 640 wide row has at least 1280; a driver that pads its rows
    // reports more.
    stride_ = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(width_) * 2);
    formatSet = true;
    break;
  }
  // Offering neither format is not a system error, so an old errno must not end up in the message.
  errno = 0;
  if (!formatSet) return fail("offers neither YUYV nor MJPEG frames");

  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // The time per frame as a fraction: 1/30 s when fps is not positive.
  parm.parm.capture.timeperframe = {1, static_cast<uint32_t>(fps > 0 ? fps : 30)};
  Ioctl(fd_, VIDIOC_S_PARM, &parm);  // a camera with a fixed rate keeps its own

  v4l2_requestbuffers request{};
  request.count = kBuffers;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (Ioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) return fail("no capture buffers");
  // The driver may grant another number of buffers than requested, so its count is used.
  for (uint32_t i = 0; i < request.count; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = i;
    if (Ioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0) return fail("cannot query a buffer");
    void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
    if (start == MAP_FAILED) return fail("cannot map a buffer");
    // Recorded before it is queued, so that Stop unmaps it if queueing fails.
    buffers_.push_back({start, buffer.length});
    if (Ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) return fail("cannot queue a buffer");
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) return fail("cannot start streaming");
  // Set only once streaming runs, so Stop after a failed Open skips STREAMOFF.
  playing_ = true;
  engine::Log::Message("Camera " + device + ": " + std::to_string(width_) + " x " + std::to_string(height_) +
                       (mjpeg_ ? " MJPEG" : " YUYV"));
  return {};
}

// Ends the stream before unmapping the memory the driver fills, and closes the device last. A
// second call finds nothing left to do.
void V4l2Camera::Stop() {
  if (fd_ >= 0 && playing_) {
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    Ioctl(fd_, VIDIOC_STREAMOFF, &type);
  }
  for (const Buffer& buffer : buffers_) munmap(buffer.start, buffer.length);
  buffers_.clear();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  playing_ = false;
}

// used is the number of bytes the driver filled in, not the buffer's size. An MJPEG frame is
// decoded as a JPEG file of its own.
std::optional<engine::Picture> V4l2Camera::Convert(const uint8_t* data, size_t used) const {
  if (mjpeg_) {
    auto picture = DecodeImageBytes(data, used);
    if (!picture) return std::nullopt;  // a damaged frame is skipped; the next one comes soon
    return std::move(*picture);
  }
  auto picture = paint::CameraFrame::FromYuyv(std::span(data, used), width_, height_, stride_);
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// Takes at most 8 buffers a call: a fast camera could refill those handed back, and the loop might
// not end. Returns nullopt when no new frame was ready.
std::optional<engine::Picture> V4l2Camera::TakeFrame() {
  if (!playing_) return std::nullopt;
  std::optional<engine::Picture> newest;
  // Drain what is ready and keep only the newest frame, so a slow frame never lags behind.
  for (int i = 0; i < kBuffers * 2; ++i) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
      // EAGAIN only means that no more frames are waiting. Any other error, such as an unplugged
      // camera, stops the capture, but a frame already converted is still returned.
      if (errno != EAGAIN) {
        engine::Log::Warning(std::string("Camera stopped: ") + std::strerror(errno));
        Stop();
      }
      break;
    }
    // A frame the driver marks as damaged is not converted, but its buffer is still queued again
    // below.
    if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
      const size_t used = std::min<size_t>(buffer.bytesused, buffers_[buffer.index].length);
      if (auto frame = Convert(static_cast<const uint8_t*>(buffers_[buffer.index].start), used))
        newest = std::move(frame);
    }
    // Done only after the conversion, since the driver may overwrite the buffer as soon as it has
    // it back.
    if (Ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) {
      Stop();
      break;
    }
  }
  return newest;
}

}  // namespace doodle::app
