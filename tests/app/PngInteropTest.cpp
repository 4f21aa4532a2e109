// The pictures the game stores must open in any PNG reader, not only our own: SDL2_image reads
// them here pixel for pixel.
#include <gtest/gtest.h>

#include <random>

#include "app/SdlPaintPlatform.h"
#include "platform/Png.h"

namespace doodle::app {
namespace {

engine::Picture Drawing(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 5);
  engine::Picture picture(width, height);
  engine::Rgba8 run{0, 0, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Runs of colour, fully transparent gaps with colour left in them, and half-transparent speckles.
      const int choice = pick(random);
      if (choice == 0)
        run = {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
               static_cast<uint8_t>(byte(random)), 255};
      else if (choice == 1)
        run = {static_cast<uint8_t>(byte(random)), 7, 9, 0};
      else if (choice == 2)
        run.a = static_cast<uint8_t>(byte(random));
      picture.Set(x, y, run);
    }
  return picture;
}

TEST(PngInteropTest, StoredPicturesDecodeIdenticallyInSdlImage) {
  const struct { int width, height; } sizes[] = {{50, 50}, {32, 32}, {1, 1}, {7, 3}, {256, 9}};
  unsigned seed = 1;
  for (const auto& size : sizes) {
    const engine::Picture picture = Drawing(size.width, size.height, seed++);
    const std::vector<uint8_t> bytes = platform::EncodePng(picture);
    auto decoded = DecodeImageBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.ok()) << size.width << " × " << size.height << ": " << decoded.message();
    ASSERT_EQ(decoded->width(), size.width);
    ASSERT_EQ(decoded->height(), size.height);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        ASSERT_TRUE(picture.At(x, y) == decoded->At(x, y))
            << size.width << " × " << size.height << " pixel " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace doodle::app
