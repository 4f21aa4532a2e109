/*
 * Turns the rank order left in ShareAllScenes into the contents of the result screen. Start takes
 * the list from RankOrder, fills the winner's picture and name from its front and adds a Loser row
 * for each fighter after it.
 */
#include "battle/standby/BattleResultManager.h"

#include "battle/standby/Loser.h"
#include "core/Const.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;

std::vector<core::CharactorPtr> BattleResultManager::RankOrder() {
  std::vector<core::CharactorPtr> order;
  // Null entries are dropped and later fighters move up: from A, null, B the second place goes to
  // B.
  if (const auto& given = shell::ShareAllScenes::BattleResult::charactersInRankOrder)
    for (const auto& c : *given)
      if (c) order.push_back(c);
  if (!order.empty()) return order;
  engine::Log::Message("キャラが初期化されてないのでサンプルキャラ出します。");
  for (int kind = 1; kind <= 8; ++kind) {
    auto sample = core::Const::GetSampleChara(kind);
    sample->Init();
    order.push_back(sample);
  }
  return order;
}

void BattleResultManager::Start() {
  layout::SetOnClick(backButton, [this] { shell::SceneChanger::Of(engine()).GoToTitle(); });
  std::vector<core::CharactorPtr> order = RankOrder();
  // The front exists because RankOrder falls back to the samples instead of returning an empty
  // list.
  const core::CharactorPtr& winner = order.front();
  winner->Init();
  if (auto* image = layout::Component<engine::ui::Image>(WinnerRenderer)) image->picture = winner->OmoteTexture();
  layout::SetText(WinnerNameText, winner->name);
  engine::Node* list = Losers.Get();
  if (!list) return;
  // Index 0 is the winner, so index 1 becomes the row "Loser2" with rank 2.
  for (size_t position = 1; position < order.size(); ++position) {
    Loser& row = Loser::Create(*list, "Loser" + std::to_string(position + 1));
    row.Init(static_cast<int>(position + 1), order[position]);
  }
}

}  // namespace doodle::battle
