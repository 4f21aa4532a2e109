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
  auto charactors = store::Repository::GetCharactors();
  if (!charactors) {
    engine::Log::Warning("RandomImageFromData: " + charactors.message());
    return;
  }
  if (charactors->empty()) return;
  const auto& chosen =
      (*charactors)[static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int32_t>(charactors->size())))];
  if (chosen && chosen->OmoteTexture()) image->picture = chosen->OmoteTexture();
}

}  // namespace doodle::shell
