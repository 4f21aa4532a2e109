#include "platform/Png.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace doodle::platform {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Error SpngError(const char* what, int code) { return Error{std::string(what) + ": " + spng_strerror(code)}; }

Result<Context> OpenForDecode(std::span<const uint8_t> bytes, PngLimits limits, spng_ihdr& header) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return Error{"not a PNG file (" + std::to_string(bytes.size()) + " bytes without the PNG signature)"};
  Context ctx(spng_ctx_new(0));
  if (!ctx) return Error{"PNG decoder could not start"};
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), static_cast<uint32_t>(limits.maxWidth), static_cast<uint32_t>(limits.maxHeight));
  spng_set_chunk_limits(ctx.get(), 1u << 24, 1u << 26);
  if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return SpngError("PNG", rc);
  if (int rc = spng_get_ihdr(ctx.get(), &header)) {
    if (rc == SPNG_EWIDTH || rc == SPNG_EHEIGHT || rc == SPNG_EUSER_WIDTH || rc == SPNG_EUSER_HEIGHT)
      return Error{"PNG picture is larger than " + std::to_string(limits.maxWidth) + " × " +
                   std::to_string(limits.maxHeight)};
    return SpngError("PNG header", rc);
  }
  if (header.width > static_cast<uint32_t>(limits.maxWidth) || header.height > static_cast<uint32_t>(limits.maxHeight))
    return Error{"PNG picture is " + std::to_string(header.width) + " × " + std::to_string(header.height) +
                 ", the limit is " + std::to_string(limits.maxWidth) + " × " + std::to_string(limits.maxHeight)};
  return ctx;
}

}  // namespace

Result<PngSize> ReadPngSize(std::span<const uint8_t> bytes, PngLimits limits) {
  spng_ihdr header{};
  auto ctx = OpenForDecode(bytes, limits, header);
  if (!ctx) return ctx.error();
  return PngSize{static_cast<int>(header.width), static_cast<int>(header.height)};
}

Result<engine::Picture> DecodePng(std::span<const uint8_t> bytes, PngLimits limits) {
  spng_ihdr header{};
  auto ctx = OpenForDecode(bytes, limits, header);
  if (!ctx) return ctx.error();
  size_t size = 0;
  if (int rc = spng_decoded_image_size(ctx->get(), SPNG_FMT_RGBA8, &size)) return SpngError("PNG", rc);
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  std::vector<uint8_t> rows(size);
  if (int rc = spng_decode_image(ctx->get(), rows.data(), rows.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return SpngError("PNG data", rc);
  engine::Picture picture(width, height);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // File rows run top-down; ours run bottom-up.
    std::memcpy(&picture.pixels()[static_cast<size_t>(y) * width], rows.data() + (height - 1 - y) * stride, stride);
  }
  return picture;
}

std::vector<uint8_t> EncodePng(const engine::Picture& picture) {
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(picture.width());
  header.height = static_cast<uint32_t>(picture.height());
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx.get(), &header);
  const int width = picture.width();
  const int height = picture.height();
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> rows(stride * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(rows.data() + (height - 1 - y) * stride, &picture.pixels()[static_cast<size_t>(y) * width], stride);
  int rc = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (rc) throw std::runtime_error(std::string("PNG encode failed: ") + spng_strerror(rc));
  size_t length = 0;
  int error = 0;
  void* buffer = spng_get_png_buffer(ctx.get(), &length, &error);
  if (!buffer) throw std::runtime_error(std::string("PNG encode failed: ") + spng_strerror(error));
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
  std::free(buffer);
  return bytes;
}

}  // namespace doodle::platform
