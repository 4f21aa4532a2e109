/*
 * Builds the roster screen as a tree of nodes laid out for 1280 × 720 and registers the roster's
 * two scene builders. The controllers are components on the root, and each part is handed to them
 * as a node reference. RosterSharePanel's Start attaches its click handlers through those
 * references, so they must be filled in before it runs. Imported characters pass from the share
 * panel to the ChooseManager through one callback.
 */
#include "roster/RosterScenes.h"

#include <string>

#include "engine/Node.h"
#include "engine/ui/Grid.h"
#include "roster/CharaDetailManager.h"
#include "roster/ChooseCharactor.h"
#include "roster/ChooseManager.h"
#include "roster/Pager.h"
#include "roster/RosterSharePanel.h"
#include "sceneutil/Layout.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

void BuildCharaChooseScene(engine::SceneContext& context) {
  engine::Node& root = context.root;
  shell::art::AddSky(root);  // the title's sky, clouds and hills
  auto& manager = root.AddComponent<ChooseManager>();

  manager.backButton = AddBackButton(root, "BackButton", {32, 16, 160, 64}).node().Ref();
  manager.titleText =
      AddText(root, "TitleText", {224, 16, 400, 64}, ui::MultilingualText{"キャラクター", "Characters"}, 48)
          .node()
          .Ref();
  Component<ui::Text>(manager.titleText)->color = palette::White;
  Component<ui::Text>(manager.titleText)->shadow = true;
  Component<ui::Text>(manager.titleText)->align = ui::TextAlign::Left;
  // Placed from the right edge: x = 1280 - 32 - 400 = 848, which leaves the same 32 margin as the
  // back button has on the left.
  manager.pager = Pager::Create(root, "Pager", {1280 - 32 - 400, 16, 400, 64}).node().Ref();

  engine::Node& grid = root.AddChild("CharaGrid");
  grid.SetRect(32, 88, 1216, 616);
  auto& layout = grid.AddComponent<ui::Grid>();
  layout.cellSize = ChooseCharactor::kSize;
  layout.spacing = {24, 8};
  // Five columns put a full page of ten in two rows. The four gaps of 24 use 96 of the 1216 width,
  // leaving 224 for each column, so a wider cell would overflow the grid.
  layout.columns = 5;
  manager.instantiateParent = grid.Ref();

  // Centred on the screen: 240 + 800 + 240 = 1280 across and 208 + 304 + 208 = 720 down.
  engine::Node& empty = AddPanel(root, "EmptyPanel", {240, 208, 800, 304}, palette::Paper);
  AddText(empty, "EmptyText", {32, 32, 736, 128},
          ui::MultilingualText{"まだキャラクターがいません", "No characters yet"}, 48);
  AddText(empty, "EmptyHint", {32, 152, 736, 48},
          ui::MultilingualText{"まずは 1 たい かいてみよう！", "Draw your first one!"}, 32);
  manager.drawButton =
      AddButton(empty, "DrawButton", {272, 216, 256, 64}, ui::MultilingualText{"かく", "Draw"}).node().Ref();
  Component<ui::Button>(manager.drawButton)->fill = palette::Gold;
  manager.emptyPanel = empty.Ref();

  // Two rows: a deleted character's name and the word on its online entry rarely fit one.
  engine::Node& notice = AddPanel(root, "NoticePanel", {120, 576, 1040, 120}, palette::Gold);
  manager.noticeText = AddText(notice, "NoticeText", {16, 8, 1008, 104}, "", 32).node().Ref();
  manager.noticePanel = notice.Ref();
  // Starts hidden, since its text is empty until there is something to announce.
  notice.SetActive(false);

  // The component sits on the root, not on the panel it opens and closes, because its Update has
  // to notice dropped files while the panel is closed.
  auto& share = root.AddComponent<RosterSharePanel>();
  share.openButton =
      AddButton(root, "CodesButton", {640, 16, 176, 64}, ui::MultilingualText{"コード", "Codes"}).node().Ref();
  Component<ui::Button>(share.openButton)->fill = palette::Gold;
  // The tinted backdrop covers the whole screen and is a raycast target, so that presses beside
  // the dialog land on it and not on the roster behind. The dialog is its child, and hiding the
  // backdrop hides both.
  engine::Node& codes = AddPanel(root, "CodesPanel", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.6f), kFlat);
  codes.GetComponent<ui::Panel>()->raycastTarget = true;
  engine::Node& dialog = AddPanel(codes, "CodesDialog", {320, 136, 640, 448}, palette::Paper);
  AddText(dialog, "CodesTitle", {32, 16, 576, 64}, ui::MultilingualText{"コード", "Codes"}, 48);
  share.pasteButton =
      AddButton(dialog, "PasteCodeButton", {64, 96, 512, 64}, ui::MultilingualText{"コードを はりつける", "Paste code"})
          .node()
          .Ref();
  Component<ui::Button>(share.pasteButton)->fill = palette::Sky;
  share.replayButton = AddButton(dialog, "WatchReplayButton", {64, 176, 512, 64},
                                 ui::MultilingualText{"リプレイを みる", "Watch replay"})
                           .node()
                           .Ref();
  Component<ui::Button>(share.replayButton)->fill = palette::Sky;
  share.messageText = AddText(dialog, "CodesMessage", {32, 256, 576, 80}, "", 32).node().Ref();
  AddText(dialog, "CodesHint", {32, 344, 400, 80},
          ui::MultilingualText{"カードの PNG を まどに ドロップしても いいよ", "Or drop a card PNG onto the window."},
          16);
  // Ends at 448 + 160 = 608, 32 short of the dialog's edge; the hint beside it ends at 432, so
  // widening either one uses up the 16 between them.
  share.closeButton =
      AddButton(dialog, "CodesCloseButton", {448, 360, 160, 64}, ui::MultilingualText{"とじる", "Close"}).node().Ref();
  Component<ui::Button>(share.closeButton)->shortcut = engine::Key::Escape;
  share.panel = codes.Ref();
  // The captured reference relies on the manager and the share panel being components of the same
  // root node.
  share.onImported = [&manager](core::CharactorPtr created) { manager.AddImported(std::move(created)); };
}

void RegisterRosterScenes(engine::SceneManager& scenes) {
  // The builders are passed uncalled; each one runs with the context of the scene being built.
  scenes.Register(std::string(shell::scene::CharaChoose), BuildCharaChooseScene);
  scenes.Register(std::string(shell::scene::CharaDetail), BuildCharaDetailScene);
}

}  // namespace doodle::roster
