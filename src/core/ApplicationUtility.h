#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Picture.h"
#include "engine/Result.h"
#include "engine/Sprite.h"
#include "platform/Png.h"

namespace doodle::core {

class CharactorLookup;

struct Point2 {
  float x = 0, y = 0;
  friend bool operator==(const Point2&, const Point2&) = default;
};
struct PixelPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
// Only the size matters: points are given in the rectangle's local space.
struct RectSize {
  float width = 0, height = 0;
};

// The one place where stored pictures (Base64 text of a PNG file) are decoded, plus PNG files in
// the data folder, canvas coordinates and resizing.
class ApplicationUtility {
 public:
  // Decodes Base64 PNG text into a point-filtered picture; bad Base64 or bytes that are not a PNG
  // give an error naming the problem.
  static Result<engine::PicturePtr> GetTexture2DFromBase64(std::string_view base64, platform::PngLimits limits = {});
  static Result<engine::Sprite> GetSpriteFromBase64(std::string_view base64, platform::PngLimits limits = {});
  // The picture of the locally stored character with that id.
  static Result<engine::PicturePtr> GetTexture2DById(CharactorLookup& store, std::string_view id);
  static Result<engine::Sprite> GetSpriteById(CharactorLookup& store, std::string_view id);

  // Base64 text of the picture's PNG encoding, the form records store.
  static std::string ToBase64Png(const engine::Picture& picture);
  static engine::Sprite SpriteOver(engine::PicturePtr picture);

  // Writes into Const::DataPath(), named by the current local time ("yyyyMMddTHHmmss.png").
  static Result<std::filesystem::path> SavePng(const engine::Picture& picture);
  // filename is a plain file name without extension: letters, digits, '-', '_' and inner dots.
  static Result<std::filesystem::path> SavePng(const engine::Picture& picture, std::string_view filename);
  static Result<std::filesystem::path> SavePngIn(const std::filesystem::path& folder, const engine::Picture& picture,
                                                 std::string_view filename);
  // Reads and fully validates a PNG file (signature, header, limits, data).
  static Result<engine::Picture> ReadPng(const std::filesystem::path& path, platform::PngLimits limits = {});
  // The index-th "*.png" of the data folder, in name order (which is save-time order).
  static Result<engine::Picture> ReadPng(int index);
  static Result<engine::Picture> ReadPngIn(const std::filesystem::path& folder, int index);
  static std::vector<std::filesystem::path> ListPngs(const std::filesystem::path& folder);

  // Truncates toward zero in 32-bit floats; an infinite intermediate gives the smallest integer.
  static PixelPoint PointToPixelPoint(Point2 point, RectSize rect, int pixelWidth, int pixelHeight);
  static Point2 PixelPointToPoint(PixelPoint pixelPoint, RectSize rect, int pixelWidth, int pixelHeight);

  // Bilinear resampling at (x / dst_w, y / dst_h), edges clamped.
  static engine::Picture ResizeTexture(const engine::Picture& src, int dst_w, int dst_h);
  // Every picture of ours is readable; this is a plain copy.
  static engine::Picture createReadabeTexture2D(const engine::Picture& texture) { return texture; }

  // Files larger than this are refused before reading.
  static constexpr std::uintmax_t kMaxPngFileBytes = 64u << 20;
};

}  // namespace doodle::core
