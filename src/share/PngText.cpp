/*
 * Reads and writes text chunks in a PNG held in memory. Add and Find both check the signature,
 * start at byte 8 and step from chunk to chunk with ReadChunk until the end chunk. Add splices a
 * new chunk in before it; Find hands each text chunk to ChunkText and stops at the first match.
 * The views in a Chunk point into the caller's bytes, while the returned file and text are fresh
 * copies.
 */
#include "share/PngText.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace doodle::share {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Chunks larger than this are not ours to read (the image data is never read here).
constexpr uint32_t kMaxTextChunkBytes = 16u << 20;

uint32_t ReadU32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Chunk {
  std::string_view type;
  std::span<const uint8_t> data;
  size_t start = 0;  // offset of the length field
  bool crcOk = false;
};

// The next chunk at `at`, or an error naming where the file is cut.
Result<Chunk> ReadChunk(std::span<const uint8_t> png, size_t at) {
  // A chunk is at least 12 bytes: length, type and CRC of 4 bytes each. Callers advance only past
  // chunks that were checked here, so at never exceeds the size and the subtraction cannot wrap.
  if (png.size() - at < 12) return Error{"PNG is cut short at byte " + std::to_string(at)};
  const uint32_t length = ReadU32(&png[at]);
  // The first test is PNG's own limit of 2^31 - 1. The second leaves room for the 12 bytes around
  // the data, which keeps the reads below in bounds.
  if (length > 0x7FFFFFFFu || length > png.size() - at - 12)
    return Error{"PNG chunk at byte " + std::to_string(at) + " runs past the end of the file"};
  Chunk chunk;
  chunk.start = at;
  chunk.type = std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4);
  chunk.data = png.subspan(at + 8, length);
  const uint32_t stored = ReadU32(&png[at + 8 + length]);
  // The CRC covers type and data but not the length. A mismatch is only recorded, so damage inside
  // a chunk nobody asked for does not stop the walk.
  chunk.crcOk = crc32(0L, &png[at + 4], length + 4) == stored;
  return chunk;
}

// zlib data to text, refusing more than maxBytes.
Result<std::string> Inflate(std::span<const uint8_t> data, size_t maxBytes) {
  std::string text(maxBytes, '\0');
  // uncompress takes size as the room available and returns the bytes used, so the full limit is
  // allocated first and trimmed afterwards.
  uLongf size = static_cast<uLongf>(text.size());
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    return Error{"the compressed text chunk does not unpack (damaged, or over " + std::to_string(maxBytes) + " bytes)"};
  text.resize(size);
  return text;
}

// The text of a text chunk whose keyword matches; none for another keyword.
Result<std::optional<std::string>> ChunkText(const Chunk& chunk, std::string_view keyword, size_t maxBytes) {
  const auto* begin = reinterpret_cast<const char*>(chunk.data.data());
  const std::string_view data(begin, chunk.data.size());
  const size_t nul = data.find('\0');
  // Another keyword is not an error but an empty optional, which lets Find go on. The CRC counts
  // only once the keyword has matched.
  if (nul == std::string_view::npos || data.substr(0, nul) != keyword) return std::optional<std::string>();
  if (!chunk.crcOk) return Error{"the character chunk is damaged (its checksum does not match)"};
  std::string_view rest = data.substr(nul + 1);
  auto tooLarge = [&](size_t size) {
    return Error{"the character chunk is " + std::to_string(size) + " bytes, the limit is " + std::to_string(maxBytes)};
  };
  auto bytesOf = [](std::string_view s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  if (chunk.type == "tEXt") {
    if (rest.size() > maxBytes) return tooLarge(rest.size());
    return std::optional<std::string>(std::string(rest));
  }
  if (chunk.type == "zTXt") {
    if (rest.empty() || rest[0] != 0) return Error{"the character chunk uses an unknown compression"};
    auto text = Inflate(bytesOf(rest.substr(1)), maxBytes);
    if (!text) return text.error();
    return std::optional<std::string>(std::move(*text));
  }
  // iTXt: compression flag, method, language tag, translated keyword, text.
  if (rest.size() < 2) return Error{"the character chunk is cut short"};
  const bool compressed = rest[0] != 0;
  if (compressed && rest[1] != 0) return Error{"the character chunk uses an unknown compression"};
  rest.remove_prefix(2);
  // Skips the language tag and the translated keyword, each ended by a NUL. In a chunk made by
  // Add, four zeros stand before the text: two went as flag and method, and each pass here drops
  // one more.
  for (int field = 0; field < 2; ++field) {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return Error{"the character chunk is cut short"};
    rest.remove_prefix(end + 1);
  }
  if (!compressed) {
    if (rest.size() > maxBytes) return tooLarge(rest.size());
    return std::optional<std::string>(std::string(rest));
  }
  auto text = Inflate(bytesOf(rest), maxBytes);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(*text));
}

}  // namespace

bool PngText::HasSignature(std::span<const uint8_t> bytes) {
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

Result<std::vector<uint8_t>> PngText::Add(std::span<const uint8_t> png, std::string_view keyword,
                                          std::string_view text) {
  if (!HasSignature(png)) return Error{"not a PNG file"};
  if (keyword.empty() || keyword.size() > 79) return Error{"a PNG text keyword is 1 to 79 characters"};
  if (text.size() > kMaxTextChunkBytes) return Error{"text of " + std::to_string(text.size()) + " bytes is too long"};
  // at ends on the length field of the end chunk. A file without that chunk runs out of bytes, and
  // ReadChunk reports it.
  size_t at = 8;
  while (true) {
    auto chunk = ReadChunk(png, at);
    if (!chunk) return chunk.error();
    if (chunk->type == "IEND") break;
    at += 12 + chunk->data.size();
  }
  std::vector<uint8_t> data(keyword.begin(), keyword.end());
  for (uint8_t b : {0, 0, 0, 0, 0}) data.push_back(b);  // end of keyword, uncompressed, no language, no translation
  data.insert(data.end(), text.begin(), text.end());

  // Chunks already present are kept, even one with the same keyword, and Find returns the earlier
  // of the two.
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
  AppendU32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  for (char c : std::string_view("iTXt")) out.push_back(static_cast<uint8_t>(c));
  out.insert(out.end(), data.begin(), data.end());
  // The sum runs from the type over the data, hence the + 4, and leaves out the length just as
  // ReadChunk does.
  AppendU32(out, static_cast<uint32_t>(crc32(0L, &out[typeAt], static_cast<uInt>(data.size() + 4))));
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
  return out;
}

Result<std::optional<std::string>> PngText::Find(std::span<const uint8_t> png, std::string_view keyword,
                                                 size_t maxTextBytes) {
  if (!HasSignature(png)) return Error{"not a PNG file"};
  size_t at = 8;
  while (true) {
    auto chunk = ReadChunk(png, at);
    if (!chunk) return chunk.error();
    if (chunk->type == "IEND") return std::optional<std::string>();
    if (chunk->type == "tEXt" || chunk->type == "zTXt" || chunk->type == "iTXt") {
      // This applies before the keyword is compared, so an oversized text chunk met on the way
      // ends the search.
      if (chunk->data.size() > kMaxTextChunkBytes) return Error{"a text chunk is too large"};
      auto text = ChunkText(*chunk, keyword, maxTextBytes);
      if (!text) return text.error();
      if (*text) return text;
    }
    at += 12 + chunk->data.size();
  }
}

}  // namespace doodle::share
