/*
 * Times the making of a character from a drawing and the PNG and Base64 work around it, beside
 * libspng used directly. The cases share one synthetic 50 × 50 picture from Drawing, prepared
 * outside the timed loops. Rgba flattens it to bytes for the libspng cases, and BareSpngEncode
 * turns those bytes into a PNG buffer that its caller must free. The byte counters let encoded
 * sizes be compared along with the times.
 */
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdlib>
#include <vector>

#include "core/ApplicationUtility.h"
#include "core/Charactor.h"
#include "core/CharactorGenerator.h"
#include "engine/Clock.h"
#include "engine/Picture.h"
#include "platform/Png.h"

namespace {

using doodle::engine::Picture;

// Paints a disc with a colour gradient. The test is strictly below 400, which is 20 squared, so on
// the middle row x runs from 6 to 44. The largest channel value is 44 * 5 = 220, which fits a
// byte. Pixels outside the disc keep what the Picture constructor gave them.
Picture Drawing() {
  Picture p(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      if ((x - 25) * (x - 25) + (y - 25) * (y - 25) < 400)
        p.Set(x, y, {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 5), 90, 255});
  return p;
}

void BM_GenerateCharactor(benchmark::State& state) {
  const Picture picture = Drawing();
  const doodle::engine::TestClock clock;
  for (auto _ : state) {
    auto c = doodle::core::CharactorGenerator::Generate(picture, doodle::core::LANGUAGE::ENGLISH, clock);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_GenerateCharactor);

std::vector<uint8_t> Rgba(const Picture& picture) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(picture.pixels().data());
  // Four bytes a pixel: 50 * 50 * 4 = 10000 bytes, copied out so that the result does not depend
  // on the picture's lifetime.
  return {bytes, bytes + picture.pixels().size() * 4};
}

// libspng alone, a fresh context per picture, at its defaults or with the tuned settings. The
// caller frees the PNG.
void* BareSpngEncode(const std::vector<uint8_t>& rgba, bool tuned, size_t& length) {
  spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
  if (tuned) {
    spng_set_option(enc, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    spng_set_option(enc, SPNG_IMG_WINDOW_BITS, 14);
    spng_set_option(enc, SPNG_IMG_MEM_LEVEL, 4);
  }
  // Zeroed first, which leaves the compression, filter and interlace fields at 0, meaning no
  // interlacing.
  spng_ihdr ihdr{};
  // The size is fixed, so rgba has to hold exactly 50 × 50 RGBA pixels.
  ihdr.width = 50;
  ihdr.height = 50;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(enc, &ihdr);
  // SPNG_FMT_PNG says the input already has the layout of the header set above, and FINALIZE
  // writes the closing chunk; without it the PNG would be incomplete.
  spng_encode_image(enc, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  int error = 0;
  // Fetching the buffer hands its ownership to the caller, which is why it outlives the context
  // freed next.
  void* png = spng_get_png_buffer(enc, &length, &error);
  spng_ctx_free(enc);
  return png;
}

// The same picture through libspng alone: what generation's PNG encode plus Init's decode cost at least.
void BM_BareSpngEncodeDecode(benchmark::State& state) {
  const std::vector<uint8_t> rgba = Rgba(Drawing());
  std::vector<uint8_t> decoded(rgba.size());
  for (auto _ : state) {
    size_t length = 0;
    void* png = BareSpngEncode(rgba, false, length);
    spng_ctx* dec = spng_ctx_new(0);
    spng_set_png_buffer(dec, png, length);
    spng_decode_image(dec, decoded.data(), decoded.size(), SPNG_FMT_RGBA8, 0);
    // The decoder reads from png without copying it, so the context goes first and the buffer
    // after.
    spng_ctx_free(dec);
    std::free(png);
    benchmark::DoNotOptimize(decoded.data());
  }
}
BENCHMARK(BM_BareSpngEncodeDecode);

// The stored picture's encode, as generation runs it.
void BM_EncodePng(benchmark::State& state) {
  const Picture picture = Drawing();
  for (auto _ : state) benchmark::DoNotOptimize(doodle::platform::EncodePng(picture));
  // Encodes once more outside the timing, just to report the size.
  state.counters["bytes"] = static_cast<double>(doodle::platform::EncodePng(picture).size());
}
BENCHMARK(BM_EncodePng);

// Anchors for the stored picture's encode.
void BareSpngEncodeOnly(benchmark::State& state, bool tuned) {
  const std::vector<uint8_t> rgba = Rgba(Drawing());
  size_t bytes = 0;
  // Each pass overwrites bytes with the same picture's size, so the last value stands for the run.
  for (auto _ : state) std::free(BareSpngEncode(rgba, tuned, bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_BareSpngEncodeDefaults(benchmark::State& state) { BareSpngEncodeOnly(state, false); }
void BM_BareSpngEncodeTuned(benchmark::State& state) { BareSpngEncodeOnly(state, true); }
BENCHMARK(BM_BareSpngEncodeDefaults);
BENCHMARK(BM_BareSpngEncodeTuned);

void BM_Base64PngToPicture(benchmark::State& state) {
  const std::string base64 = doodle::core::ApplicationUtility::ToBase64Png(Drawing());
  for (auto _ : state) {
    auto picture = doodle::core::ApplicationUtility::GetTexture2DFromBase64(base64);
    benchmark::DoNotOptimize(picture);
  }
  // Throughput is counted in Base64 characters read, not in decoded pixels.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(base64.size()));
}
BENCHMARK(BM_Base64PngToPicture);

}  // namespace

BENCHMARK_MAIN();
