/*
 * Builds and fills one card of the result list. Create lays out the widgets and stores references
 * to them in the component, and Init writes a rank and a fighter through those references.
 */
#include "battle/standby/Loser.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;

Loser& Loser::Create(engine::Node& parent, std::string name) {
  engine::Node& node = layout::AddPanel(parent, std::move(name), {0, 0, kWidth, kHeight});
  auto& row = node.AddComponent<Loser>();
  // The square picture ends at 208, where the name starts; the name ends at 248, leaving 8 of the
  // card's 256.
  row.CharaImage = layout::AddImage(node, "CharaImage", {0, 8, kWidth, kWidth}).node().Ref();
  row.NameText = layout::AddText(node, "NameText", {8, kWidth + 8, kWidth - 16, 40}, "", 16).node().Ref();
  engine::Node& badge = layout::AddPanel(node, "RankBadge", {-8, -8, 64, 64}, palette::Stone);
  row.RankText = layout::AddText(badge, "RankText", {0, 0, 64, 64}, "", 32, palette::White).node().Ref();
  return row;
}

void Loser::Init(int rank, const core::CharactorPtr& charactor) {
  // Written before the null check, so a row without a fighter still shows its place.
  layout::SetText(RankText, std::to_string(rank));
  if (!charactor) return;
  charactor->Init();
  layout::SetText(NameText, charactor->name);
  if (auto* image = layout::Component<engine::ui::Image>(CharaImage)) image->picture = charactor->GetSprite().texture;
}

}  // namespace doodle::battle
