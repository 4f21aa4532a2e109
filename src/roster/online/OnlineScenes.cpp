/*
 * Builds the node trees of the online hub and the entry screen and registers both builders. Each
 * builder adds the scene changer and the backdrop, then the manager component, and stores
 * references to the controls in the manager's public fields. Those fields must be filled before
 * the manager's Start runs, because Start attaches the listeners and hides the panels through
 * them. Positions are laid out for a canvas of 1280 by 720.
 */
#include "roster/online/OnlineScenes.h"

#include <string>

#include "engine/Palette.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Text.h"
#include "roster/ChooseCharactor.h"
#include "roster/Pager.h"
#include "roster/online/BattleOnlineEntryManager.h"
#include "roster/online/BattleOnlineSelectManager.h"
#include "sceneutil/Layout.h"
#include "shell/CharactorSelectBox.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"

namespace doodle::roster {

namespace layout = sceneutil::layout;

namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using ui::MultilingualText;

namespace {

engine::NodeRef BackButton(Node& root) {
  return layout::AddBackButton(root, "backButton", {32, 24, 160, 64}).node().Ref();
}

// The band covers the top 112 units, which hold the header row: its controls start at y 24, are 64
// high and so end at 88.
void BuildBackdrop(Node& root) {
  layout::AddPanel(root, "Sky", {0, 0, 1280, 720}, palette::Night, layout::kFlat);
  layout::AddPanel(root, "Band", {0, 0, 1280, 112}, palette::Sea, layout::kFlat);
}

Node& AddTitle(Node& root, engine::Rect rect, MultilingualText title) {
  Node& text = layout::AddText(root, "Title", rect, std::move(title), 48, palette::White).node();
  text.GetComponent<ui::Text>()->shadow = true;
  return text;
}

}  // namespace

void BuildBattleOnlineSelectScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildBackdrop(root);
  auto& m = root.AddChild("BattleOnlineSelectManager").AddComponent<BattleOnlineSelectManager>();
  m.backButton = BackButton(root);
  AddTitle(root, {208, 24, 336, 64}, MultilingualText{"オンライン", "Online"});
  // The header row is packed tightly: the title ends at 544, this button runs from 560 to 848, and
  // the pager from 872 to 1248, 32 short of the right edge. Widening one means moving its
  // neighbours.
  Node& entry = layout::AddButton(root, "entryButton", {560, 24, 288, 64},
                                  MultilingualText{"キャラを とうろく", "Enter a fighter"})
                    .node();
  entry.GetComponent<ui::Button>()->fill = palette::Gold;
  m.entryButton = entry.Ref();
  m.pager = Pager::Create(root, "pager", {872, 24, 376, 64}).node().Ref();

  Node& grid = root.AddChild("instantiateParent");
  // Centred with 48 units on either side. Five columns with four gaps of 16 leave 1120 units, so
  // cells wider than 224 would not fit.
  grid.SetRect(48, 120, 1184, 592);
  // This variable hides the namespace alias of the same name, yet layout::AddPanel below still
  // compiles, because a name before :: is looked up among namespaces and types only.
  auto& layout = grid.AddComponent<ui::Grid>();
  layout.cellSize = ChooseCharactor::kSize;
  layout.spacing = {16, 16};
  layout.columns = 5;
  m.instantiateParent = grid.Ref();

  Node& empty = layout::AddPanel(root, "emptyText", {240, 280, 800, 160});
  layout::AddText(empty, "emptyTextLabel", {32, 16, 736, 128},
                  MultilingualText{"まだ とうろくした キャラが いません。「キャラを とうろく」から どうぞ！",
                                   "No fighters entered yet. Press \"Enter a fighter\" to add one!"},
                  32);
  // The reference is to the panel, not the label, so the manager hides both together when there
  // are entered characters.
  m.emptyText = empty.Ref();

  // Neither panel takes the pointer: back and the items stay pressable while a search runs.
  Node& loading = layout::AddPanel(root, "Loading", {368, 296, 544, 128}, palette::Paper);
  layout::AddText(loading, "LoadingText", {16, 16, 512, 96},
                  MultilingualText{"あいてを さがしています…", "Looking for an opponent…"}, 32);
  m.Loading = loading.Ref();
  // Has the same rectangle as Loading. The manager shows one at a time: a new search hides this
  // panel, and NotFound hides Loading before showing it.
  Node& error = layout::AddPanel(root, "loadError", {368, 296, 544, 128}, palette::Rose);
  // The label gets a reference of its own because NotFound replaces its text, depending on whether
  // the store could be asked.
  m.loadErrorText = layout::AddText(error, "loadErrorText", {16, 16, 512, 96},
                                    MultilingualText{"あいてが みつかりませんでした。もういちど どうぞ。",
                                                     "No opponent found. Please try again."},
                                    32)
                        .node()
                        .Ref();
  m.loadError = error.Ref();
}

void BuildBattleOnlineEntryScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildBackdrop(root);
  auto& m = root.AddChild("BattleOnlineEntryManager").AddComponent<BattleOnlineEntryManager>();
  m.backButton = BackButton(root);
  AddTitle(root, {208, 24, 720, 64}, MultilingualText{"オンラインに とうろく", "Enter the online pool"});

  // The reference is to the count's text and not to the panel, since the manager writes the number
  // into it.
  m.coinCountText = layout::AddCoinPanel(root, {1008, 24, 240, 64}, "coinCountText").node().Ref();

  m.charaSelectBox = shell::CharactorSelectBox::Create(root, "charaSelectBox", {96, 136, 352, 400}).node().Ref();

  Node& info = layout::AddPanel(root, "EntryInfo", {512, 136, 672, 248});
  // The 100 and the 1500 here, and the 100 on the button below, are plain text. They have to be
  // changed together with kEntryCoins and kStartRate.
  layout::AddText(info, "EntryInfoText", {24, 16, 624, 216},
                  MultilingualText{"100コインで キャラを オンラインに とうろくします。ほかの プレイヤーの キャラと "
                                   "レート 1500 から たたかいます。",
                                   "Enter a fighter for 100 coins. It joins the online pool at rate 1500 and "
                                   "fights other players' fighters."},
                  32);
  // The listener is left empty here; the manager's Start connects the button to Entry.
  Node& entry = layout::AddButton(root, "entryButton", {672, 416, 352, 96},
                                  MultilingualText{"100コインで とうろく", "Enter (100 coins)"}, {}, 32)
                    .node();
  entry.GetComponent<ui::Button>()->fill = palette::Gold;
  entry.GetComponent<ui::Button>()->shortcut = engine::Key::Return;  // enabled only with a fighter and the coins
  m.entryButton = entry.Ref();
  // Empty at first and hidden by the manager's Start; Entry and Fail fill it and show it.
  m.statusText = layout::AddText(root, "statusText", {512, 544, 672, 128}, "", 32, palette::White).node().Ref();
  // Shown while the coins fall short; an attempt needs the coins, so it never meets statusText.
  m.earnCoinsHint = layout::AddText(root, "EarnCoinsHint", {512, 544, 672, 128},
                                    MultilingualText{"コインは たいせんに かつ・たからばこ・どうがで もらえるよ",
                                                     "Earn coins by winning duels, opening the treasure box or "
                                                     "watching a video"},
                                    32, palette::White)
                        .node()
                        .Ref();
}

// Passes the builders as functions, so registering creates no nodes yet.
void RegisterOnlineScenes(engine::SceneManager& scenes) {
  scenes.Register(std::string(shell::scene::BattleOnlineSelect), BuildBattleOnlineSelectScene);
  scenes.Register(std::string(shell::scene::BattleOnlineEntry), BuildBattleOnlineEntryScene);
}

}  // namespace doodle::roster
