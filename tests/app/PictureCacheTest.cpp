#include "app/PictureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace doodle::app {
namespace {

// A drawing: opaque strokes on a see-through ground, as the paint screen makes them.
engine::Picture Drawing(int width, int height, unsigned seed) {
  engine::Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const auto v = static_cast<uint8_t>(seed >> 16);
      picture.Set(x, y,
                  v % 3 == 0 ? engine::Rgba8{0, 0, 0, 0} : engine::Rgba8{v, uint8_t(v * 7), uint8_t(v * 13), 255});
    }
  return picture;
}

// The ways a picture may be filled: a drawing, a wholly opaque one (a sky), and a drawing with a
// see-through frame of uneven widths round it (a character on its ground).
enum class Fill { Drawing, Opaque, Framed };

engine::Picture Picture(Fill fill, int width, int height, unsigned seed) {
  engine::Picture picture = Drawing(width, height, seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      engine::Rgba8 p = picture.At(x, y);
      if (fill == Fill::Opaque) p.a = 255;
      if (fill == Fill::Framed && (x < 3 || y < 2 || x >= width - 4 || y >= height - 1)) p = {0, 0, 0, 0};
      picture.Set(x, y, p);
    }
  return picture;
}

// A software renderer drawing into a surface of the window's usual format, over a busy background
// so every blend shows.
struct Canvas {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 420, 330, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Clear() {
    auto* pixels = static_cast<uint32_t*>(surface->pixels);
    for (int i = 0; i < surface->w * surface->h; ++i) pixels[i] = 0x00123456u * static_cast<uint32_t>(i % 97 + 1);
  }
  std::vector<uint32_t> Pixels() {
    SDL_RenderFlush(renderer);
    const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
    return {pixels, pixels + surface->w * surface->h};
  }
};

// The picture as one plain texture that SDL scales, tints, mirrors and turns itself.
void DrawPlainly(SDL_Renderer* renderer, const engine::Picture& picture, SDL_Color tint, const SDL_FRect& target,
                 bool flipX, double degrees, SDL_FPoint centre) {
  std::vector<uint8_t> rows;
  for (int y = picture.height() - 1; y >= 0; --y)
    for (int x = 0; x < picture.width(); ++x) {
      const engine::Rgba8 p = picture.At(x, y);
      rows.insert(rows.end(), {p.r, p.g, p.b, p.a});
    }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture.width(), picture.height());
  SDL_UpdateTexture(texture, nullptr, rows.data(), picture.width() * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
  SDL_RenderCopyExF(renderer, texture, nullptr, &target, degrees, &centre, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  SDL_RenderFlush(renderer);
  SDL_DestroyTexture(texture);
}

// The largest difference of any colour channel, and how many pixels differ at all.
std::pair<int, int> Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int largest = 0, count = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++count;
    for (int shift : {0, 8, 16})
      largest =
          std::max(largest, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
  }
  return {largest, count};
}

// Every copy the cache prepares (enlarged, mirrored, tinted, cropped to what shows, without alpha,
// on the first frame and once it has settled) shows the same pixels as SDL's own scaled, tinted,
// mirrored or turned copy.
TEST(PictureCacheTest, CopiesShowWhatSdlsOwnScalingShows) {
  const struct {
    int width, height;
    SDL_FRect target;
  } sizes[] = {
      {50, 50, {20, 10, 300, 300}},              // a whole factor
      {50, 50, {33.7f, 12.2f, 137.6f, 137.6f}},  // any other size, truncated as SDL does
      {50, 50, {5, 5, 61, 45}},                  // stretched
      {50, 50, {100, 100, 50, 50}},              // its own size
      {7, 3, {-9.5f, 200, 23, 11}},              // partly off the canvas
      {16, 8, {300, 250, 160, 80}},              // a tile at 10×
      {16, 8, {-0.5f, -1.5f, 160, 80}},          // at the corner, truncated towards zero
  };
  const struct {
    SDL_Color tint;
    // Alpha baked into the pixels blends on SDL's fast path, which rounds differently from its
    // modulating one: a shadow comes out within two levels of 255.
    int tolerance;
  } tints[] = {{{255, 255, 255, 255}, 0}, {{240, 110, 140, 255}, 0}, {{40, 40, 60, 89}, 2}};
  Canvas expected, actual;
  ASSERT_TRUE(expected.renderer && actual.renderer) << SDL_GetError();
  unsigned seed = 1;
  for (Fill fill : {Fill::Drawing, Fill::Opaque, Fill::Framed})
    for (const auto& size : sizes)
      for (const auto& tint : tints)
        for (bool flipX : {false, true})
          for (double degrees : {0.0, 17.5}) {
            const engine::Picture picture = Picture(fill, size.width, size.height, seed++);
            const SDL_FPoint centre{size.target.w / 2, size.target.h};
            expected.Clear();
            DrawPlainly(expected.renderer, picture, tint.tint, size.target, flipX, degrees, centre);
            const std::vector<uint32_t> want = expected.Pixels();
            PictureCache cache(actual.renderer);
            // Frame one copies through SDL's path, frame two from the prepared texture.
            for (int frame = 0; frame < 2; ++frame) {
              actual.Clear();
              cache.Draw(picture, tint.tint, size.target, flipX, degrees, centre);
              const auto [largest, count] = Difference(want, actual.Pixels());
              EXPECT_LE(largest, tint.tolerance)
                  << "fill " << static_cast<int>(fill) << " " << size.width << "x" << size.height << " onto "
                  << size.target.w << "x" << size.target.h << " tint " << int(tint.tint.a) << " flip " << flipX
                  << " turned " << degrees << " frame " << frame << ": " << count << " pixels differ";
              cache.EndFrame();
            }
          }
}

// An opaque picture fading out and back in blends like SDL's own copy at every alpha, and copies
// unblended again once it is back at full alpha.
TEST(PictureCacheTest, AnOpaquePictureFadesAndComesBack) {
  Canvas expected, actual;
  PictureCache cache(actual.renderer);
  const engine::Picture sky = Picture(Fill::Opaque, 40, 30, 7);
  const SDL_FRect target{10, 20, 160, 120};
  for (Uint8 alpha : {255, 255, 128, 1, 128, 255, 255}) {
    expected.Clear();
    DrawPlainly(expected.renderer, sky, {255, 255, 255, alpha}, target, false, 0, {});
    actual.Clear();
    cache.Draw(sky, {255, 255, 255, alpha}, target, false);
    EXPECT_EQ(Difference(expected.Pixels(), actual.Pixels()).second, 0) << "alpha " << int(alpha);
    cache.EndFrame();
  }
}

// A picture painted in place shows its new pixels in every prepared copy on the next frame.
TEST(PictureCacheTest, APictureChangedInPlaceIsUploadedAgain) {
  Canvas canvas;
  PictureCache cache(canvas.renderer);
  engine::Picture picture(10, 10, {255, 0, 0, 255});
  const SDL_FRect target{0, 0, 37, 37};
  for (int frame = 0; frame < 3; ++frame) {
    cache.Draw(picture, {255, 255, 255, 255}, target, true);
    cache.EndFrame();
  }
  picture.Set(9, 9, {0, 0, 255, 255});  // the top right, mirrored to the top left
  canvas.Clear();
  cache.Draw(picture, {255, 255, 255, 255}, target, true);
  EXPECT_EQ(canvas.Pixels()[0] & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
}  // namespace doodle::app
