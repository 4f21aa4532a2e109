// The detail screen's layout: a dimmed backdrop over the scene below, the drawing at 6× on the
// left, the element and the revealable values as bars on the right.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "roster/CharaDetailManager.h"
#include "roster/CharaSharePanel.h"
#include "roster/RosterScenes.h"
#include "sceneutil/Layout.h"
#include "shell/CharaStatusView.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

namespace {

// Japanese first, then English. A statistic's caption is used twice, for the label left of the
// value and for its bar; the rank's only for the label. The label is 128 px wide for the rank and
// 176 px for the others, so a changed word has to fit there.
ui::MultilingualText RowLabel(CharaDetailManager::Status status) {
  using S = CharaDetailManager::Status;
  switch (status) {
    case S::rare: return {"ランク", "Rank"};
    case S::hitpoint: return {"たいりょく", "HP"};
    case S::attackpoint: return {"こうげき", "Attack"};
    case S::hissatsuattackpoint: return {"ひっさつ", "Special"};
    case S::diffencepoint: return {"ぼうぎょ", "Defence"};
    case S::speedpoint: return {"すばやさ", "Speed"};
    case S::hissatsurate: return {"ひっさつ%", "Sp. rate"};
    case S::hitrate: return {"めいちゅう", "Hit rate"};
    case S::dodgerate: return {"かいひ", "Dodge"};
  }
  // Reached only by a value outside the enumerators; such a row gets an empty label.
  return {};
}

}  // namespace

// Builds the node tree and gives the manager and the share panel references to the nodes they work
// with. Rectangles are relative to the parent node: the card at {32, 32, 1216, 656} leaves 32 px
// on each side of the 1280 × 720 screen, and whatever is placed on the card moves with it.
void BuildCharaDetailScene(engine::SceneContext& context) {
  context.sortOrder = 100;  // over the scene it opened from
  engine::Node& root = context.root;
  engine::Node& backdrop =
      AddPanel(root, "DetailBackdrop", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.7f), kFlat);
  backdrop.GetComponent<ui::Panel>()->raycastTarget = true;  // nothing below takes presses
  auto& manager = root.AddComponent<CharaDetailManager>();
  engine::Node& card = AddPanel(root, "DetailCard", {32, 32, 1216, 656}, palette::Paper);

  // Left: the drawing at 6× with what is always known about it, and the screen's buttons.
  manager.nameText = AddText(card, "nameText", {32, 16, 432, 64}, "", 48).node().Ref();
  AddPanel(card, "PictureFrame", {80, 88, 336, 336}, palette::White);
  // A 50 × 50 drawing at 6× is 300 px, centred in the 336 px frame: 80 + 18 = 98 across and 88 +
  // 18 = 106 down.
  manager.image = AddImage(card, "image", {98, 106, 300, 300}).node().Ref();
  AddText(card, "BirthdayLabel", {32, 436, 144, 40}, ui::MultilingualText{"うまれ", "Born"}, 32);
  manager.birthdayText = AddText(card, "birthdayText", {176, 436, 288, 40}, "", 32).node().Ref();
  // The rate is optional, so its label and value hang under one node that can be switched off as a
  // whole. The value's x of 144 inside it is 32 + 144 = 176 on the card, in line with the birthday
  // above.
  engine::Node& rateGO = card.AddChild("rateGO");
  rateGO.SetRect(32, 480, 432, 40);
  AddText(rateGO, "RateLabel", {0, 0, 144, 40}, ui::MultilingualText{"レート", "Rate"}, 32);
  manager.rateText = AddText(rateGO, "rateText", {144, 0, 288, 40}, "", 32).node().Ref();
  manager.rateGO = rateGO.Ref();
  // Lies between the rate, which ends at 520, and the buttons, which start at 572.
  manager.errorText = AddText(card, "DetailError", {32, 524, 432, 40}, "", 32, palette::Fire).node().Ref();

  // Right: the comment, the element, then the rank and statistics that coins reveal.
  manager.commentText = AddText(card, "commentText", {496, 16, 688, 80}, "", 32).node().Ref();
  Component<ui::Text>(manager.commentText)->align = ui::TextAlign::Left;
  manager.elementBadge = shell::chara_status::AddElementBadge(card, "Element", {496, 104, 336, 52});
  engine::Node& coins = AddPanel(card, "CoinPanel", {496, 596, 320, 48}, palette::Gold);
  AddText(coins, "CoinLabel", {8, 0, 160, 48}, ui::MultilingualText{"コイン", "Coins"}, 32);
  manager.shojiCoinCountText = AddText(coins, "shojiCoinCountText", {168, 0, 144, 48}, "", 32).node().Ref();
  // The price is written out in both texts. CharaDetailManager::kReleasePrice holds the same 20,
  // so a new price has to be changed in both places.
  AddText(card, "PriceHint", {832, 596, 352, 48}, ui::MultilingualText{"ひらく: 20 コイン", "Reveal: 20 coins"}, 32);

  const auto& rows = CharaDetailManager::Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The rank shares the element's line; the eight statistics take a line each, the coins below.
    const bool rank = rows[i].status == CharaDetailManager::Status::rare;
    const float x = rank ? 848 : 496;
    // Counts on the rank being row 0, so that the statistics are rows 1 to 8. Row 1 starts at 164
    // and row 8 at 164 + 7 × 54 = 542; with 52 px of height that ends at 594, just above the coin
    // panel at 596.
    const float y = rank ? 104 : 164 + static_cast<float>(i - 1) * 54;
    // The value starts where the label ends, and both kinds of row stop at 1184: the rank has 848
    // + 128 = 976 and 208 px left, a statistic 496 + 176 = 672 and the fixed 512 px.
    const float labelWidth = rank ? 128 : 176;
    auto& label = AddText(card, std::string(rows[i].name) + "Label", {x, y, labelWidth, 52}, RowLabel(rows[i].status));
    label.align = ui::TextAlign::Left;
    // 52 px is the least a button needs for its 32 px label.
    const engine::Rect value{x + labelWidth, y, rank ? 1184 - x - labelWidth : 512, 52};
    // Starts at the same corner as the value it opens, so button and value take turns in one
    // place.
    auto& open = AddButton(card, std::string(rows[i].button), {value.x, value.y, rank ? value.width : 200, 52},
                           ui::MultilingualText{"ひらく", "Open"});
    open.fill = palette::Sky;
    // releaseButtons, releaseTexts and bars share the index of Rows(); a row added or moved there
    // shifts all three, and their size of 9 must match.
    manager.releaseButtons[i] = open.node().Ref();
    if (rank) {
      auto& letter = AddText(card, std::string(rows[i].text), value, "", 32);
      letter.align = ui::TextAlign::Left;
      manager.releaseTexts[i] = letter.node().Ref();
      // The rank has no bar: its entry in bars stays as constructed, and code that walks bars has
      // to allow for that.
      continue;
    }
    manager.bars[i] =
        shell::chara_status::AddBar(card, std::string(rows[i].name) + "Bar", value, RowLabel(rows[i].status), 0);
    // The number keeps the row's own name: it is what the reveal shows.
    manager.bars[i].value.Get()->SetName(std::string(rows[i].text));
    // The whole bar and not just its number, so that hiding this node hides the bar's length too.
    manager.releaseTexts[i] = manager.bars[i].row;
  }

  manager.deleteButton =
      AddButton(card, "DeleteButton", {180, 572, 136, 64}, ui::MultilingualText{"けす", "Delete"}).node().Ref();
  Component<ui::Button>(manager.deleteButton)->fill = palette::Fire;
  Component<ui::Button>(manager.deleteButton)->textColor = palette::White;
  manager.backButton = AddBackButton(card, "DetailBackButton", {328, 572, 136, 64}).node().Ref();
  // The keyboard starts on leaving, not on the red button beside it.
  Component<ui::Button>(manager.backButton)->preferFocus = true;

  // Covers the whole screen and takes presses itself, so the card's buttons behind it cannot be
  // pressed while it is active.
  engine::Node& confirm =
      AddPanel(root, "ConfirmPanel", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.6f), kFlat);
  confirm.GetComponent<ui::Panel>()->raycastTarget = true;
  // Centred: 320 + 640 + 320 = 1280 across and 224 + 272 + 224 = 720 down.
  engine::Node& dialog = AddPanel(confirm, "ConfirmDialog", {320, 224, 640, 272}, palette::Paper);
  AddText(dialog, "ConfirmText", {32, 24, 576, 128},
          ui::MultilingualText{"このキャラクターを けしますか？\nもとに もどせません",
                               "Delete this character?\nThis cannot be undone."},
          32);
  manager.confirmYesButton =
      AddButton(dialog, "ConfirmYes", {64, 176, 224, 64}, ui::MultilingualText{"けす", "Delete"}).node().Ref();
  Component<ui::Button>(manager.confirmYesButton)->fill = palette::Fire;
  manager.confirmNoButton =
      AddButton(dialog, "ConfirmNo", {352, 176, 224, 64}, ui::MultilingualText{"やめる", "Cancel"}).node().Ref();
  // Esc keeps the character; deleting takes a deliberate press, so Return is left off here.
  Component<ui::Button>(manager.confirmNoButton)->shortcut = engine::Key::Escape;
  manager.confirmPanel = confirm.Ref();

  auto& share = root.AddComponent<CharaSharePanel>();
  // Sits on the card, because it must stay visible while the share panel is hidden.
  share.openButton =
      AddButton(card, "ShareButton", {32, 572, 136, 64}, ui::MultilingualText{"シェア", "Share"}).node().Ref();
  Component<ui::Button>(share.openButton)->fill = palette::Gold;
  engine::Node& sharing =
      AddPanel(root, "SharePanel", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.6f), kFlat);
  sharing.GetComponent<ui::Panel>()->raycastTarget = true;
  engine::Node& shareDialog = AddPanel(sharing, "ShareDialog", {256, 152, 768, 416}, palette::Paper);
  AddText(shareDialog, "ShareTitle", {32, 16, 704, 64}, ui::MultilingualText{"シェア", "Share"}, 48);
  share.saveCardButton =
      AddButton(shareDialog, "SaveCardButton", {64, 96, 304, 64}, ui::MultilingualText{"カードを ほぞん", "Save card"})
          .node()
          .Ref();
  Component<ui::Button>(share.saveCardButton)->fill = palette::Sky;
  share.copyCodeButton =
      AddButton(shareDialog, "CopyCodeButton", {400, 96, 304, 64}, ui::MultilingualText{"コードを コピー", "Copy code"})
          .node()
          .Ref();
  Component<ui::Button>(share.copyCodeButton)->fill = palette::Sky;
  share.messageText = AddText(shareDialog, "ShareMessage", {32, 184, 704, 128}, "", 32).node().Ref();
  share.closeButton =
      AddButton(shareDialog, "ShareCloseButton", {576, 328, 160, 64}, ui::MultilingualText{"とじる", "Close"})
          .node()
          .Ref();
  Component<ui::Button>(share.closeButton)->shortcut = engine::Key::Escape;
  // The backdrop with the dialog inside it, so Open() and Close() switch one node. Nothing here
  // hides it; CharaSharePanel::Start() does.
  share.panel = sharing.Ref();
  // The three callbacks ask the manager at the moment of use, so a value revealed while the screen
  // is open counts for the next card. The manager is a component of the same root as the share
  // panel, and the capture refers to that component, not to a local of this function.
  share.charactor = [&manager] { return manager.charactor; };
  share.language = [&manager] { return manager.DisplayLanguage(); };
  share.shown = [&manager] { return manager.CardValuesShown(); };
}

}  // namespace doodle::roster
