#include "battle/standby/BattleStandByBGChara.h"

#include <string>

#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace ui = engine::ui;

namespace {
constexpr float kColumnPitch = 248;
}  // namespace

BattleStandByBGChara& BattleStandByBGChara::Create(engine::Node& parent, int index, int count) {
  engine::Node& node = parent.AddChild("BGChara" + std::to_string(index));
  const float width = parent.size.x;
  if (count <= 2) {
    // 300 px pictures on either side of the "VS".
    node.SetRect(index == 0 ? width / 2 - 460 : width / 2 + 160, 0, 300, 348);
  } else {
    // Two rows of 4× pictures do not fit above the coin offers, so five or more stand at 3×.
    const float side = count <= 4 ? 200 : 150;
    const int column = index % 4;
    const int row = index / 4;
    const int columns = count - row * 4 >= 4 ? 4 : count - row * 4;
    const float rowWidth = side + (columns - 1) * kColumnPitch;
    node.SetRect(width / 2 - rowWidth / 2 + column * kColumnPitch, row * (side + 34), side, side + 24);
  }
  auto& chara = node.AddComponent<BattleStandByBGChara>();
  const float side = node.size.x;
  chara.CharaImage = layout::AddImage(node, "CharaImage", {0, 0, side, side}).node().Ref();
  // Names get the whole column, wider than the picture.
  const float nameWidth = count <= 2 ? side + 48 : kColumnPitch - 8;
  chara.NameText = layout::AddText(node, "Name", {(side - nameWidth) / 2, side, nameWidth, node.size.y - side}, "",
                                   count <= 2 ? 32 : 16, engine::palette::Ink)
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
