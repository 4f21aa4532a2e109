/*
 * Converts pictures between Base64 text, PNG files and engine pictures, maps points to pixels and
 * resizes. Text and file bytes both go through the PNG decoder under given limits, and failures
 * come back as a Result whose message names the step that failed. The functions that take an id
 * fetch the stored character first and then follow the Base64 path. The file functions without a
 * folder use Const::DataPath() and pass the work to the variants that take one.
 */
#include "core/ApplicationUtility.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/Arithmetic.h"
#include "core/CharactorLookup.h"
#include "core/Const.h"
#include "platform/Base64.h"
#include "platform/Ticks.h"

namespace doodle::core {
namespace fs = std::filesystem;

Result<engine::PicturePtr> ApplicationUtility::GetTexture2DFromBase64(std::string_view base64,
                                                                      platform::PngLimits limits) {
  auto bytes = platform::DecodeBase64(base64);
  if (!bytes) return Error{"picture text is not valid Base64: " + bytes.message()};
  auto picture = platform::DecodePng(*bytes, limits);
  if (!picture) return Error{"picture bytes are not a PNG image: " + picture.message()};
  // Point filtering keeps the pixels sharp when the picture is drawn enlarged.
  picture->pointFilter = true;
  return engine::PicturePtr(std::make_shared<engine::Picture>(std::move(*picture)));
}

Result<engine::Sprite> ApplicationUtility::GetSpriteFromBase64(std::string_view base64, platform::PngLimits limits) {
  auto picture = GetTexture2DFromBase64(base64, limits);
  if (!picture) return picture.error();
  return SpriteOver(*picture);
}

Result<engine::PicturePtr> ApplicationUtility::GetTexture2DById(CharactorLookup& store, std::string_view id) {
  CharactorPtr found = store.Find(id);
  if (!found) return Error{"no stored character has id \"" + std::string(id) + "\""};
  // Passes no limits, so the default ones apply to stored characters.
  return GetTexture2DFromBase64(found->base64image);
}

Result<engine::Sprite> ApplicationUtility::GetSpriteById(CharactorLookup& store, std::string_view id) {
  auto picture = GetTexture2DById(store, id);
  if (!picture) return picture.error();
  return SpriteOver(*picture);
}

std::string ApplicationUtility::ToBase64Png(const engine::Picture& picture) {
  return platform::EncodeBase64(platform::EncodePng(picture));
}

engine::Sprite ApplicationUtility::SpriteOver(engine::PicturePtr picture) {
  engine::Sprite sprite;
  sprite.texture = std::move(picture);
  // At 100 pixels per unit, a picture 200 pixels wide spans 2 units.
  sprite.pixelsPerUnit = 100;
  return sprite;
}

namespace {

// A file name that cannot leave the folder: no separators, no leading dot, nothing exotic.
bool IsPlainFileName(std::string_view name) {
  // Testing the first character also rules out "." and "..". A name like "cat.v2" passes, while
  // "a/b" fails on the separator.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

}  // namespace

Result<fs::path> ApplicationUtility::SavePng(const engine::Picture& picture) {
  return SavePng(picture, platform::FormatFileStamp(platform::SystemClock().NowTicks()));
}

Result<fs::path> ApplicationUtility::SavePng(const engine::Picture& picture, std::string_view filename) {
  return SavePngIn(Const::DataPath(), picture, filename);
}

Result<fs::path> ApplicationUtility::SavePngIn(const fs::path& folder, const engine::Picture& picture,
                                               std::string_view filename) {
  // Checked before the folder is created, so a rejected name leaves nothing on disk.
  if (!IsPlainFileName(filename))
    return Error{"PNG file name \"" + std::string(filename) + "\" is not a plain file name"};
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The error code is tested rather than the return value, because create_directories also returns
  // false when the folder already exists.
  if (ec) return Error{"cannot create folder " + folder.string() + ": " + ec.message()};
  // The extension is always appended: "cat" becomes "cat.png", but "cat.png" becomes
  // "cat.png.png".
  const fs::path path = folder / (std::string(filename) + ".png");
  const std::vector<uint8_t> bytes = platform::EncodePng(picture);
  // An existing file of the same name is replaced.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only now is still seen by the test below. A
  // file that could not be opened ends there too.
  out.close();
  if (!out) return Error{"cannot write " + path.string()};
  return path;
}

Result<engine::Picture> ApplicationUtility::ReadPng(const fs::path& path, platform::PngLimits limits) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return Error{"cannot read " + path.string() + ": " + ec.message()};
  // Tested before the buffer is allocated, so the file's size cannot demand more memory than the
  // limit.
  if (size > kMaxPngFileBytes)
    return Error{path.string() + " is " + std::to_string(size) + " bytes, more than a PNG file may have"};
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a file that did not open as well as one that delivered fewer bytes than its size
  // promised.
  if (!in) return Error{"cannot read " + path.string()};
  // The header is checked by the decoder, never taken on trust from fixed offsets.
  auto header = platform::ReadPngSize(bytes, limits);
  if (!header) return Error{path.string() + " is not a PNG file: " + header.message()};
  auto picture = platform::DecodePng(bytes, limits);
  if (!picture) return Error{path.string() + " is not a readable PNG file: " + picture.message()};
  picture->pointFilter = true;
  return std::move(*picture);
}

std::vector<fs::path> ApplicationUtility::ListPngs(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code overloads nothing is thrown for a folder that cannot be opened: a missing
  // one gives an empty list. An error while advancing ends the loop with the files found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The comparison is case sensitive, so "A.PNG" is left out.
    if (it->is_regular_file(ec) && it->path().extension() == ".png") files.push_back(it->path());
  }
  // Directory order is unspecified; ReadPngIn needs a fixed order for its index to mean the same
  // file each time.
  std::sort(files.begin(), files.end());
  return files;
}

Result<engine::Picture> ApplicationUtility::ReadPng(int index) { return ReadPngIn(Const::DataPath(), index); }

Result<engine::Picture> ApplicationUtility::ReadPngIn(const fs::path& folder, int index) {
  const auto files = ListPngs(folder);
  // The negative test must come first, since the cast would turn -1 into a huge number. The folder
  // is listed anew on each call, so an index can shift when files are added or removed.
  if (index < 0 || static_cast<size_t>(index) >= files.size())
    return Error{"PNG index " + std::to_string(index) + " is out of range: " + folder.string() + " holds " +
                 std::to_string(files.size()) + " PNG files"};
  return ReadPng(files[static_cast<size_t>(index)]);
}

PixelPoint ApplicationUtility::PointToPixelPoint(Point2 point, RectSize rect, int pixelWidth, int pixelHeight) {
  // In a rect 200 wide over 64 pixels, x = 50 gives 50 / 200 * 64 = 16. Nothing is clamped: x =
  // 200 gives 64, one past the last pixel, so callers must check the range. The rect's sides must
  // not be zero.
  const float x = point.x / rect.width * static_cast<float>(pixelWidth);
  const float y = point.y / rect.height * static_cast<float>(pixelHeight);
  return {TruncateToInt32(x), TruncateToInt32(y)};
}

Point2 ApplicationUtility::PixelPointToPoint(PixelPoint pixelPoint, RectSize rect, int pixelWidth, int pixelHeight) {
  // Gives the pixel's starting edge, not its centre: pixel 16 of 64 in a rect 200 wide maps back
  // to 50.
  return {static_cast<float>(pixelPoint.x) / static_cast<float>(pixelWidth) * rect.width,
          static_cast<float>(pixelPoint.y) / static_cast<float>(pixelHeight) * rect.height};
}

namespace {

// Texel centres sit at half-integer coordinates; outside the picture the edge texel repeats.
engine::Color SampleBilinear(const engine::Picture& src, float u, float v) {
  // The half shifts texel centres onto whole numbers. With a width of 4, u = 0.5 gives 1.5, an
  // even mix of texels 1 and 2.
  const float fx = u * static_cast<float>(src.width()) - 0.5f;
  const float fy = v * static_cast<float>(src.height()) - 0.5f;
  // floor rather than a plain cast, which would round -0.5 up to 0 and make the weight negative.
  // At u = 0 it gives x0 = -1 and a weight of 0.5, and clamping turns both neighbours into texel
  // 0.
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, src.width() - 1);
    y = std::clamp(y, 0, src.height() - 1);
    return engine::Color::FromRgba8(src.At(x, y));
  };
  auto lerp = [](const engine::Color& a, const engine::Color& b, float t) {
    return engine::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  };
  // Blends along x in the upper and lower row first, then between the two results along y.
  return lerp(lerp(at(x0, y0), at(x0 + 1, y0), tx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Rounds to the nearest value, so 0.5 becomes 128, and clamps channels outside 0 to 1.
uint8_t ToByte(float channel) { return static_cast<uint8_t>(std::clamp(std::lround(channel * 255.0f), 0L, 255L)); }

}  // namespace

engine::Picture ApplicationUtility::ResizeTexture(const engine::Picture& src, int dst_w, int dst_h) {
  // Negative sizes count as zero and give an empty picture.
  engine::Picture dst(std::max(dst_w, 0), std::max(dst_h, 0));
  dst.pointFilter = src.pointFilter;
  if (src.empty()) return dst;
  // For a zero size the loops below have nothing to visit, so this step is not used.
  const float stepX = 1.0f / static_cast<float>(dst_w);
  const float stepY = 1.0f / static_cast<float>(dst_h);
  for (int y = 0; y < dst.height(); ++y) {
    for (int x = 0; x < dst.width(); ++x) {
      // Samples at x * stepX, the starting edge of the target pixel. Going from 2 to 4 pixels, u
      // runs 0, 0.25, 0.5, 0.75, which gives texel 0 twice, an even mix, then texel 1.
      const engine::Color c = SampleBilinear(src, static_cast<float>(x) * stepX, static_cast<float>(y) * stepY);
      dst.Set(x, y, engine::Rgba8{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
    }
  }
  return dst;
}

}  // namespace doodle::core
