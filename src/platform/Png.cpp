/*
 * Decodes PNG bytes into a Picture and encodes a Picture as PNG, both through libspng. Reading
 * goes through OpenForDecode, which checks signature and size limits before any pixel memory is
 * allocated, and reports problems as an Error; encoding throws instead. Both directions flip the
 * rows, because PNG stores the top row first and Picture the bottom row. The encoder draws its
 * memory from a per-thread list of reusable blocks.
 */
#include "platform/Png.h"

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace doodle::platform {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

Error SpngError(const char* what, int code) { return Error{std::string(what) + ": " + spng_strerror(code)}; }

// Fills header and returns a context ready to decode. The context reads from bytes without copying
// them, so they must stay alive as long as it does.
Result<Context> OpenForDecode(std::span<const uint8_t> bytes, PngLimits limits, spng_ihdr& header) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return Error{"not a PNG file (" + std::to_string(bytes.size()) + " bytes without the PNG signature)"};
  Context ctx(spng_ctx_new(0));
  if (!ctx) return Error{"PNG decoder could not start"};
  // A checksum mismatch is an error in critical and ancillary chunks alike.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), static_cast<uint32_t>(limits.maxWidth), static_cast<uint32_t>(limits.maxHeight));
  // At most 16 MiB for a single chunk and 64 MiB for the chunks libspng keeps in memory.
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

// Reads no further than the header, so the pixel data may still turn out to be damaged.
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
  // Four bytes per pixel whatever the file's own format: 3 × 2 pixels give 24 bytes.
  if (int rc = spng_decoded_image_size(ctx->get(), SPNG_FMT_RGBA8, &size)) return SpngError("PNG", rc);
  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  std::vector<uint8_t> rows(size);
  // The flag turns a tRNS chunk into alpha values; without it such pictures would come out opaque.
  if (int rc = spng_decode_image(ctx->get(), rows.data(), rows.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
    return SpngError("PNG data", rc);
  engine::Picture picture(width, height);
  // In bytes, while the pixels() index below counts pixels.
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // File rows run top-down; ours run bottom-up.
    std::memcpy(&picture.pixels()[static_cast<size_t>(y) * width], rows.data() + (height - 1 - y) * stride, stride);
  }
  return picture;
}

namespace {

// Encoding allocates the same few blocks (zlib's window and hash chains, the row buffers) every
// time; handing them back to the next encode on this thread spares fresh pages on every call.
class BlockReuse {
 public:
  // Runs when the thread ends and frees the spare blocks; those still in use are not in the list.
  ~BlockReuse() {
    for (Header* block : spare_) std::free(block);
  }
  void* Allocate(size_t size) {
    for (size_t i = 0; i < spare_.size(); ++i) {
      // Only an exact size matches, which suffices because repeated encodes ask for the same
      // sizes. The last spare then fills the gap, as order does not matter.
      if (spare_[i]->size != size) continue;
      Header* block = spare_[i];
      spare_[i] = spare_.back();
      spare_.pop_back();
      // The caller gets the memory just behind the header; Release and SizeOf step back by one
      // Header to find it again.
      return block + 1;
    }
    auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!block) return nullptr;
    block->size = size;
    return block + 1;
  }
  void Release(void* pointer) {
    if (!pointer) return;
    Header* block = static_cast<Header*>(pointer) - 1;
    // Keeps at most 16 blocks of up to 1 MiB each, so a thread holds no more than 16 MiB of spare
    // payload.
    if (spare_.size() < kMaxSpare && block->size <= kMaxSpareBytes) {
      spare_.push_back(block);
      return;
    }
    std::free(block);
  }
  static size_t SizeOf(void* pointer) { return (static_cast<Header*>(pointer) - 1)->size; }

 private:
  // The alignment makes the header's size a multiple of the strictest ordinary alignment, so the
  // memory behind it is aligned as malloc's would be.
  struct alignas(std::max_align_t) Header {
    size_t size;
  };
  static constexpr size_t kMaxSpare = 16;
  static constexpr size_t kMaxSpareBytes = 1u << 20;
  std::vector<Header*> spare_;
};

BlockReuse& Blocks() {
  // One list per thread, so no locking is needed.
  thread_local BlockReuse blocks;
  return blocks;
}

void* ReuseMalloc(size_t size) { return Blocks().Allocate(size); }
void ReuseFree(void* pointer) { Blocks().Release(pointer); }
void* ReuseCalloc(size_t count, size_t size) {
  // Without this check count * size could wrap round and yield a block that is too small.
  if (size && count > SIZE_MAX / size) return nullptr;
  void* pointer = ReuseMalloc(count * size);
  // Needed because a reused block still holds its old contents.
  if (pointer) std::memset(pointer, 0, count * size);
  return pointer;
}
void* ReuseRealloc(void* pointer, size_t size) {
  if (!pointer) return ReuseMalloc(size);
  const size_t old = BlockReuse::SizeOf(pointer);
  // A smaller request keeps the block and its recorded size, which must go on describing the real
  // allocation.
  if (size <= old) return pointer;
  void* grown = ReuseMalloc(size);
  // As with realloc, the old block stays valid when growing fails.
  if (!grown) return nullptr;
  std::memcpy(grown, pointer, old);
  ReuseFree(pointer);
  return grown;
}

// libspng calls this for each piece of output; user is the vector given to spng_set_png_stream,
// and 0 means success.
int AppendToVector(spng_ctx*, void* user, void* data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + length);
  return 0;
}

}  // namespace

std::vector<uint8_t> EncodePng(const engine::Picture& picture) {
  // The four functions belong together: each block needs the Header that Release and ReuseRealloc
  // read, so none may be swapped for its C library counterpart.
  spng_alloc alloc{ReuseMalloc, ReuseRealloc, ReuseCalloc, ReuseFree};
  Context ctx(spng_ctx_new2(&alloc, SPNG_CTX_ENCODER));
  if (!ctx) throw std::runtime_error("PNG encode failed: the encoder could not start");
  std::vector<uint8_t> bytes;
  // A starting guess of one byte per pixel plus 1024; the vector grows if the output is larger.
  bytes.reserve(static_cast<size_t>(picture.width()) * picture.height() + 1024);
  spng_set_png_stream(ctx.get(), AppendToVector, &bytes);
  // Drawings are flat runs of colour: the left-neighbour filter alone packs them about as well as
  // trying every filter per row, and a small window and hash table are plenty for 10 KB of rows.
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  spng_set_option(ctx.get(), SPNG_IMG_WINDOW_BITS, 14);
  spng_set_option(ctx.get(), SPNG_IMG_MEM_LEVEL, 4);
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
  // Mirrors the loop in DecodePng: with a height of 3, picture row 0 goes to file row 2 and row 2
  // to file row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(rows.data() + (height - 1 - y) * stride, &picture.pixels()[static_cast<size_t>(y) * width], stride);
  // SPNG_FMT_PNG says that rows already match the header's 8-bit RGBA, and the finalize flag
  // writes the closing chunk, without which the file would be incomplete.
  int rc = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (rc) throw std::runtime_error(std::string("PNG encode failed: ") + spng_strerror(rc));
  return bytes;
}

}  // namespace doodle::platform
