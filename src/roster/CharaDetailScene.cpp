// The detail screen's layout: a dimmed backdrop over the scene below, the drawing at 8× on the
// left, the revealable values in two columns on the right.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "roster/CharaDetailManager.h"
#include "roster/CharaSharePanel.h"
#include "roster/RosterScenes.h"
#include "sceneutil/Layout.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
namespace palette = engine::palette;

namespace {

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
  return {};
}

}  // namespace

void BuildCharaDetailScene(engine::SceneContext& context) {
  context.sortOrder = 100;  // over the scene it opened from
  engine::Node& root = context.root;
  engine::Node& backdrop =
      AddPanel(root, "DetailBackdrop", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.7f), kFlat);
  backdrop.GetComponent<ui::Panel>()->raycastTarget = true;  // nothing below takes presses
  auto& manager = root.AddComponent<CharaDetailManager>();
  engine::Node& card = AddPanel(root, "DetailCard", {32, 32, 1216, 656}, palette::Paper);

  manager.nameText = AddText(card, "nameText", {32, 16, 432, 64}, "", 48).node().Ref();
  AddPanel(card, "PictureFrame", {32, 88, 432, 432}, palette::White);
  manager.image = AddImage(card, "image", {48, 104, 400, 400}).node().Ref();
  manager.birthdayText = AddText(card, "birthdayText", {176, 528, 288, 48}, "", 32).node().Ref();
  AddText(card, "BirthdayLabel", {32, 528, 144, 48}, ui::MultilingualText{"うまれ", "Born"}, 32);
  engine::Node& rateGO = card.AddChild("rateGO");
  rateGO.SetRect(32, 576, 432, 48);
  AddText(rateGO, "RateLabel", {0, 0, 144, 48}, ui::MultilingualText{"レート", "Rate"}, 32);
  manager.rateText = AddText(rateGO, "rateText", {144, 0, 288, 48}, "", 32).node().Ref();
  manager.rateGO = rateGO.Ref();

  manager.commentText = AddText(card, "commentText", {496, 16, 688, 112}, "", 32).node().Ref();
  Component<ui::Text>(manager.commentText)->align = ui::TextAlign::Left;
  engine::Node& coins = AddPanel(card, "CoinPanel", {496, 136, 320, 56}, palette::Gold);
  AddText(coins, "CoinLabel", {8, 4, 160, 48}, ui::MultilingualText{"コイン", "Coins"}, 32);
  manager.shojiCoinCountText = AddText(coins, "shojiCoinCountText", {168, 4, 144, 48}, "", 32).node().Ref();
  AddText(card, "PriceHint", {832, 136, 352, 56}, ui::MultilingualText{"ひらく: 20 コイン", "Reveal: 20 coins"}, 32);

  const auto& rows = CharaDetailManager::Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const float x = 496 + static_cast<float>(i / 5) * 352;
    const float y = 208 + static_cast<float>(i % 5) * 72;
    AddText(card, std::string(rows[i].name) + "Label", {x, y + 8, 160, 48}, RowLabel(rows[i].status), 32);
    manager.releaseButtons[i] =
        AddButton(card, std::string(rows[i].button), {x + 168, y, 160, 64}, ui::MultilingualText{"ひらく", "Open"})
            .node()
            .Ref();
    Component<ui::Button>(manager.releaseButtons[i])->fill = palette::Sky;
    manager.releaseTexts[i] = AddText(card, std::string(rows[i].text), {x + 168, y + 8, 160, 48}, "", 32).node().Ref();
  }

  manager.errorText = AddText(card, "DetailError", {496, 568, 368, 64}, "", 32, palette::Fire).node().Ref();
  manager.deleteButton =
      AddButton(card, "DeleteButton", {880, 568, 144, 64}, ui::MultilingualText{"けす", "Delete"}).node().Ref();
  Component<ui::Button>(manager.deleteButton)->fill = palette::Fire;
  Component<ui::Button>(manager.deleteButton)->textColor = palette::White;
  manager.backButton = AddBackButton(card, "DetailBackButton", {1040, 568, 144, 64}).node().Ref();

  engine::Node& confirm =
      AddPanel(root, "ConfirmPanel", {0, 0, 1280, 720}, palette::WithAlpha(palette::Ink, 0.6f), kFlat);
  confirm.GetComponent<ui::Panel>()->raycastTarget = true;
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
  share.openButton =
      AddButton(card, "ShareButton", {848, 496, 328, 64}, ui::MultilingualText{"シェア", "Share"}).node().Ref();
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
  share.panel = sharing.Ref();
  share.charactor = [&manager] { return manager.charactor; };
  share.language = [&manager] { return manager.DisplayLanguage(); };
  share.shown = [&manager] { return manager.CardValuesShown(); };
}

}  // namespace doodle::roster
