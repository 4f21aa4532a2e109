#include "paint/DrawingPreview.h"

#include "core/CharactorGenerator.h"
#include "engine/Clock.h"
#include "engine/Random.h"

namespace doodle::paint {

Result<DrawingPreview> DrawingPreview::Of(const engine::Picture& picture, core::LANGUAGE language) {
  const engine::Random saved = engine::Random::Global();
  // The birthday is not part of the preview; any clock will do.
  const engine::TestClock clock;
  auto generated = core::CharactorGenerator::Generate(picture, language, clock);
  engine::Random::Global() = saved;
  if (!generated) return generated.error();
  const core::Charactor& c = **generated;
  return DrawingPreview{c.MyZokusei(), c.GetRank(), c.GetCost(), c.name};
}

}  // namespace doodle::paint
