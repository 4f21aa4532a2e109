// Arbitrary text as a --script file: a script whose events are in time order and on the canvas,
// or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto script = doodle::app::InputScript::Parse(text);
  if (!script) return 0;
  double last = 0;
  for (const auto& event : script->events()) {
    const bool onCanvas = event.x >= 0 && event.x <= 1280 && event.y >= 0 && event.y <= 720;
    if (event.at < last || !onCanvas) {
      std::fprintf(stderr, "script event at %f (%f, %f) out of order or off the canvas\n", event.at, event.x, event.y);
      std::abort();
    }
    last = event.at;
  }
  return 0;
}
