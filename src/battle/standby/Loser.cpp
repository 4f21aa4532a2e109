#include "battle/standby/Loser.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "roster/RosterUi.h"

namespace doodle::battle {

namespace rosterui = roster::rosterui;
namespace palette = engine::palette;

Loser& Loser::Create(engine::Node& parent, std::string name) {
  engine::Node& node = rosterui::AddPanel(parent, std::move(name), {0, 0, kWidth, kHeight});
  auto& row = node.AddComponent<Loser>();
  row.CharaImage = rosterui::AddImage(node, "CharaImage", {0, 8, kWidth, kWidth}).Ref();
  row.NameText = rosterui::AddText(node, "NameText", {8, kWidth + 8, kWidth - 16, 40}, "", 16).Ref();
  engine::Node& badge = rosterui::AddPanel(node, "RankBadge", {-8, -8, 64, 64}, palette::Stone);
  row.RankText = rosterui::AddText(badge, "RankText", {0, 0, 64, 64}, "", 32, palette::White).Ref();
  return row;
}

void Loser::Init(int rank, const core::CharactorPtr& charactor) {
  rosterui::SetText(RankText, std::to_string(rank));
  if (!charactor) return;
  charactor->Init();
  rosterui::SetText(NameText, charactor->name);
  if (auto* image = rosterui::Component<engine::ui::Image>(CharaImage)) image->picture = charactor->GetSprite().texture;
}

}  // namespace doodle::battle
