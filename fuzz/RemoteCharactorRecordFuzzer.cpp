// An online character record as another player could store it: JSON text, then a NUL byte, then
// picture bytes. Every "@PNG@" in the text becomes the picture bytes in base64, so the fuzzer can
// mutate the PNG inside a record that otherwise passes the checks. A record that passes must hold
// what the checks promise and survive being written and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/Log.h"
#include "platform/Base64.h"
#include "platform/Png.h"
#include "store/RemoteCharactorRecord.h"

namespace {

using doodle::store::RemoteCharactorRecord;

constexpr std::string_view kKey = "6b82f811-106e-4b35-a9ee-d304efe81077";

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "accepted online record: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  doodle::engine::Log::SetSink([](doodle::engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  std::string json(input.substr(0, split));
  if (split != std::string_view::npos) {
    const auto* png = data + split + 1;
    const std::string encoded = doodle::platform::EncodeBase64(std::span(png, size - split - 1));
    for (size_t at = json.find("@PNG@"); at != std::string::npos; at = json.find("@PNG@", at + encoded.size()))
      json.replace(at, 5, encoded);
  }

  auto record = RemoteCharactorRecord::Parse(kKey, json);
  (void)RemoteCharactorRecord::Parse(json.substr(0, 36), json);
  if (!record) return 0;
  const doodle::core::CharactorPtr& c = *record;
  if (!c) Broken("no character");
  if (c->id != kKey) Broken("the id is not the key");
  auto bytes = doodle::platform::DecodeBase64(c->base64image);
  if (!bytes) Broken("the picture is not base64: " + bytes.message());
  const int side = RemoteCharactorRecord::kMaxPictureSide;
  auto header = doodle::platform::ReadPngSize(*bytes, {side, side});
  if (!header) Broken("the picture header is refused on a second look: " + header.message());
  // The game decodes the picture to show it; the decoder must agree with the header check.
  if (auto picture = doodle::platform::DecodePng(*bytes, {side, side}); picture) {
    if (picture->width() != header->width || picture->height() != header->height)
      Broken("decoded size is not the header's");
  }
  auto back = RemoteCharactorRecord::Parse(kKey, c->ToJson());
  if (!back) Broken("written and read back, it is refused: " + back.message());
  if ((*back)->ToJson() != c->ToJson()) Broken("written and read back, it changed");
  return 0;
}
