// Arbitrary text as settings.json: it gives settings or the defaults, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/Log.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  doodle::engine::Log::SetSink([](doodle::engine::LogLevel, std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto settings = doodle::platform::Settings::Parse(text, "settings.json");
  (void)settings.String("online.backend");
  (void)settings.Int("online.redis.port");
  return 0;
}
