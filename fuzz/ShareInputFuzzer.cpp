#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/Clock.h"
#include "share/CharacterImport.h"
#include "share/ReplayCode.h"
#include "share/ShareInput.h"

// What another player hands over: a pasted code, a replay code or a dropped card.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const doodle::share::ShareInput read = doodle::share::ShareInput::Read(bytes);
  doodle::engine::TestClock clock;
  if (read.shared) (void)doodle::share::CharacterImport::Preview(*read.shared, clock, {});
  if (auto replay = doodle::share::ReplayCode::Decode(std::string_view(reinterpret_cast<const char*>(data), size)))
    (void)doodle::share::ReplayCode::Fighters(*replay, clock);
  return 0;
}
