#include "battle/standby/BattleStandByBGChara.h"

#include <string>

#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace ui = engine::ui;

BattleStandByBGChara& BattleStandByBGChara::Create(engine::Node& parent, int index, int count) {
  engine::Node& node = parent.AddChild("BGChara" + std::to_string(index));
  const float width = parent.size.x;
  if (count <= 2) {
    // 300 px pictures on either side of the "VS".
    node.SetRect(index == 0 ? width / 2 - 460 : width / 2 + 160, 0, 300, 348);
  } else {
    const int column = index % 4;
    const int row = index / 4;
    const int columns = count - row * 4 >= 4 ? 4 : count - row * 4;
    const float rowWidth = columns * 200.0f + (columns - 1) * 48.0f;
    node.SetRect(width / 2 - rowWidth / 2 + column * 248.0f, row * 220.0f, 200, 216);
  }
  auto& chara = node.AddComponent<BattleStandByBGChara>();
  const float side = node.size.x;
  chara.CharaImage = layout::AddImage(node, "CharaImage", {0, 0, side, side}).node().Ref();
  chara.NameText = layout::AddText(node, "Name", {-24, side, side + 48, node.size.y - side}, "", count <= 2 ? 32 : 16,
                                   engine::palette::Ink)
                       .node()
                       .Ref();
  if (count <= 2 && index == 1) chara.CharaImage.Get()->GetComponent<ui::Image>()->flipX = true;
  return chara;
}

void BattleStandByBGChara::Init(const core::CharactorPtr& chara) {
  if (!chara) return;
  chara->Init();
  if (auto* image = layout::Component<ui::Image>(CharaImage)) image->picture = chara->GetSprite().texture;
  layout::SetText(NameText, chara->name);
}

}  // namespace doodle::battle
