#include "shell/RandomImageFromData.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/ui/Image.h"
#include "store/Repository.h"

namespace doodle::shell {

void RandomImageFromData::Start() {
  auto* image = node().GetComponent<engine::ui::Image>();
  if (!image) return;
  // Only the chosen character is read and decoded, however many are stored.
  auto chosen = store::Repository::GetRandomCharactor([](uint32_t bound) {
    return static_cast<uint32_t>(engine::Random::Global().Range(0, static_cast<int32_t>(bound)));
  });
  if (!chosen) {
    engine::Log::Warning("RandomImageFromData: " + chosen.message());
    return;
  }
  if (!*chosen) return;
  // Stored records come uninitialised: the picture is decoded here, once.
  if (Status s = (*chosen)->Init(); !s) {
    engine::Log::Warning("RandomImageFromData: " + s.message());
    return;
  }
  image->picture = (*chosen)->OmoteTexture();
}

}  // namespace doodle::shell
