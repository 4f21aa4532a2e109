/*
 * Reads the declared size of a PNG or JPEG from its leading bytes without decoding pixels. Sniff
 * picks the format by signature; Read then takes the size from fixed offsets for PNG, or walks the
 * JPEG segments until a frame header. Each read is preceded by a length check, and damaged or
 * truncated data gives nullopt.
 */
#include "paint/scene/ImageFileHeader.h"

#include <algorithm>
#include <array>

namespace doodle::paint {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int Big16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
uint32_t Big32(const uint8_t* p) {
  // The top byte is cast before shifting, since 0x89 << 24 does not fit a signed int.
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | static_cast<uint32_t>(p[3]);
}

bool IsStartOfFrame(uint8_t marker) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

ImageFileHeader::Format ImageFileHeader::Sniff(std::span<const uint8_t> bytes) {
  if (bytes.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin()))
    return Format::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  return Format::Unknown;
}

std::optional<ImageFileHeader> ImageFileHeader::Read(std::span<const uint8_t> bytes) {
  switch (Sniff(bytes)) {
    case Format::Png: {
      // Signature, IHDR length and type, then width and height.
      if (bytes.size() < 24 || Big32(bytes.data() + 12) != 0x49484452u) return std::nullopt;
      const uint32_t w = Big32(bytes.data() + 16), h = Big32(bytes.data() + 20);
      // The upper bound keeps the casts to int below from changing the value.
      if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
      return ImageFileHeader{Format::Png, static_cast<int>(w), static_cast<int>(h)};
    }
    case Format::Jpeg: {
      size_t at = 2;
      while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
          ++at;
          continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
          at += 2;
          continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
        const int length = Big16(bytes.data() + at + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return std::nullopt;
        if (IsStartOfFrame(marker)) {
          // Height sits at offset 5 and width at 7, after the marker, length and precision byte,
          // so nine bytes must be present.
          if (at + 9 > bytes.size() || length < 7) return std::nullopt;
          const int h = Big16(bytes.data() + at + 5), w = Big16(bytes.data() + at + 7);
          if (w == 0 || h == 0) return std::nullopt;
          return ImageFileHeader{Format::Jpeg, w, h};
        }
        // A segment at offset 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        at += 2 + static_cast<size_t>(length);
      }
      return std::nullopt;
    }
    case Format::Unknown: break;
  }
  return std::nullopt;
}

}  // namespace doodle::paint
