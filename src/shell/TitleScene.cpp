/*
 * Builds the title screen as a tree of nodes below the scene root and registers that builder under
 * the scene's name. Build puts the TitleManager on the root first; the helpers then create the
 * widgets and store pointers to them in its public fields, so it need not search the tree. The
 * mode, paint, language and fight buttons get no listener here and are reached through those
 * pointers. The overlay windows come after the main screen, and each is either switched off or
 * marked for hiding.
 */
#include "shell/TitleScene.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "sceneutil/DisableWhenAwake.h"
#include "sceneutil/Layout.h"
#include "shell/AppOpenAdController.h"
#include "shell/NeedsCoinDialog.h"
#include "shell/PleaseReviewManager.h"
#include "shell/RandomImageFromData.h"
#include "shell/RewardedAdController.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"
#include "shell/TitleManager.h"

namespace doodle::shell {

namespace layout = sceneutil::layout;
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;

// Idle characters bob by one UI pixel.
class Bob : public engine::Behaviour {
 public:
  // The resting height is read once at the start, so whatever places the node must have done so by
  // then.
  void Start() override { baseY_ = node().position.y; }
  // Works from baseY_, not from the current position, so the offset cannot add up over frames. At
  // time 7.3 the remainder is 0.3 and y is baseY_ - 4; at 7.8 it is 0.8 and y is baseY_ again.
  void Update(float) override { node().position.y = baseY_ - (std::fmod(time().time, 1.0) < 0.5 ? 4.0f : 0.0f); }

 private:
  float baseY_ = 0;
};

// Creates the name card, the coin counter and the language button, and hands the title manager the
// three it has to change or listen to later.
void BuildHeader(Node& root, TitleManager& title) {
  Node& card = layout::AddPanel(root, "TitleWindow", {320, 32, 640, 112}, palette::Paper);
  layout::AddText(card, "GameName", {16, 8, 608, 64}, ui::MultilingualText{"ドゥードゥル・ブロウル", "Doodle Brawl"},
                  64, palette::Sea);
  layout::AddText(card, "Tagline", {16, 72, 608, 32},
                  ui::MultilingualText{"かいた キャラが たたかう！", "Draw a character. Watch it fight!"}, 16);
  title.TitleWindow = &card;

  Node& coins = layout::AddPanel(root, "CoinPanel", {32, 32, 256, 64}, palette::Paper);
  layout::AddPanel(coins, "CoinIcon", {16, 12, 40, 40}, palette::Gold);
  // "0" is only a starting value; the real count is written through shojicoinsuText.
  auto& count = layout::AddText(coins, "shojicoinsuText", {72, 8, 168, 48}, "0", 32);
  count.align = ui::TextAlign::Left;
  title.shojicoinsuText = &count;

  // The label names the language to switch to, so the pair looks swapped on purpose: Japanese
  // players read "English" and English players read "日本語".
  title.languageButton =
      &layout::AddButton(root, "languageButton", {1088, 32, 160, 64}, ui::MultilingualText{"English", "日本語"});
  title.languageButton->fill = palette::Sky;
}

// Lays out every state of the box at once: the closed and open boxes share one rectangle, and the
// four status texts share another. The title manager has to keep one of each group visible, or
// they overlap.
void BuildTresureBox(Node& root, TitleManager& title) {
  Node& panel = layout::AddPanel(root, "TresurePanel", {32, 128, 256, 240}, palette::Paper);
  layout::AddText(panel, "TresureLabel", {16, 8, 224, 32}, ui::MultilingualText{"たからばこ", "Treasure box"}, 32,
                  palette::Earth);
  Node& closed = layout::AddPanel(panel, "TresureDisactive", {48, 48, 160, 112}, palette::Earth);
  layout::AddPanel(closed, "TresureLid", {0, 0, 160, 40}, palette::Orange);
  layout::AddPanel(closed, "TresureLock", {64, 28, 32, 32}, palette::Stone);
  title.TresureDisactive = &closed;

  auto& open = layout::AddButton(panel, "TresureActive", {48, 48, 160, 112}, ui::MultilingualText{"あける", "Open!"});
  open.fill = palette::Gold;
  open.fontSize = 48;
  // Capturing title by reference works because it is a component of the root this button hangs
  // under, so both belong to the same scene tree.
  open.AddListener([&title] { title.ClickShowRewardVideo(); });
  // Starts inactive so that the closed box in the same place is what shows until the title manager
  // swaps them.
  open.node().SetActive(false);
  title.TresureActive = &open.node();

  const engine::Rect label{16, 168, 224, 56};
  // {min} must stay in both languages: TitleManager::FillMinutes replaces it, so 7 minutes reads
  // "7 min left".
  title.RemainHourTresure = &layout::AddText(panel, "RemainHourTresure", label,
                                             ui::MultilingualText{"あと {min} ふん", "{min} min left"}, 32);
  title.RemainHourLoading =
      &layout::AddText(panel, "RemainHourLoading", label, ui::MultilingualText{"じゅんびちゅう…", "Getting ready…"}, 32)
           .node();
  title.RemainHourTresureSorosoro =
      &layout::AddText(panel, "RemainHourTresureSorosoro", label,
                       ui::MultilingualText{"もうすぐ ひらく！", "Opens soon!"}, 32, palette::Fire)
           .node();
  auto& error = layout::AddText(panel, "RemainHourTresureError", label, ui::MultilingualText{"エラー", "Error"}, 32);
  // Carries the marker for objects the title hides, instead of being switched off here like the
  // open box.
  error.node().AddComponent<sceneutil::DisableWhenAwake>();
  title.RemainHourTresureError = &error.node();
}

void BuildCharacter(Node& root) {
  // A drawing at 6×: the biggest thing on the screen.
  Node& slot = root.AddChild("TitleCharacter");
  // Shares its left edge and width with the draw button below: the picture ends at y 492 and the
  // button starts at 520.
  slot.SetRect(312, 192, 300, 300);
  auto& image = slot.AddComponent<ui::Image>(art::SamplePicture(20));
  // Without a sample picture the slot still shows, as a blank sheet in the paper colour.
  if (!image.picture) image.color = palette::Paper;
  slot.AddComponent<RandomImageFromData>();
  // Bob moves the whole slot and takes its rest height from the rectangle set above.
  slot.AddComponent<Bob>();
}

// Under the drawing: the way to make a fighter, and the first thing a new player is offered.
void BuildDraw(Node& root, TitleManager& title) {
  auto& draw = layout::AddButton(root, "toPaintButton", {312, 520, 300, 80},
                                 ui::MultilingualText{"キャラを かく", "Draw a fighter"}, {}, 32);
  draw.fill = palette::Gold;
  draw.preferFocus = true;
  title.toPaintButton = &draw;
}

// After the first drawing: its fight is one press away.
void BuildFirstFight(Node& root, TitleManager& title) {
  // The window is built complete but switched off, and opens only when something activates it
  // through title.firstFightWindow.
  Node& window = root.AddChild("FirstFightWindow");
  window.fillParent = true;
  layout::AddBackdrop(window, "FirstFightBackdrop");
  Node& card =
      layout::AddPanel(window, "FirstFightCard", {320, 176, 640, 368}, palette::Paper, {.blocksPointers = true});
  // Left empty here; the wording is filled in through firstFightText before the window is of use.
  title.firstFightText = &layout::AddText(card, "FirstFightText", {32, 32, 576, 176}, "", 32);
  auto& fight = layout::AddButton(card, "FirstFightButton", {32, 256, 336, 80},
                                  ui::MultilingualText{"たたかわせる！", "Fight!"}, {}, 48);
  fight.fill = palette::Gold;
  fight.preferFocus = true;
  title.firstFightButton = &fight;
  auto& later =
      layout::AddButton(card, "FirstFightLaterButton", {400, 256, 208, 80}, ui::MultilingualText{"あとで", "Later"});
  later.shortcut = engine::Key::Escape;
  // Only hides the window; this listener records no answer.
  later.AddListener([&window] { window.SetActive(false); });
  window.SetActive(false);
  title.firstFightWindow = &window;
}

// Creates the mode buttons from a table and stores each one in the manager field its row points
// to. A new mode needs a field in TitleManager and a row here, and the grid grows by itself.
void BuildModes(Node& root, TitleManager& title) {
  struct Mode {
    const char* name;
    ui::MultilingualText label;
    engine::Color fill;
    // Address of the manager's pointer, not of a button: the button does not exist until the loop
    // below writes it.
    ui::Button** slot;
  };
  // Row order is screen order, left to right and then down. Rose marks the modes that cost coins,
  // which the hint under the grid calls pink, so the fill and the hint must agree.
  const Mode modes[] = {
      {"toBattleLocalButton", {"ローカル たいせん", "Local duel"}, palette::Paper, &title.toBattleLocalButton},
      {"toBattleOnlineButton", {"ネット たいせん", "Online duel"}, palette::Paper, &title.toBattleOnlineButton},
      {"toBattleRoyalButton", {"バトルロイヤル", "Battle royale"}, palette::Rose, &title.toBattleRoyalButton},
      {"toTheSameButton", {"おなじ絵さがし", "Same picture"}, palette::Paper, &title.toTheSameButton},
      {"toStrategyBattleButton", {"ストラテジー", "Strategy"}, palette::Rose, &title.toStrategyBattleButton},
      {"toStrategyBattleOnlineButton", {"かちぬき", "Gauntlet"}, palette::Rose, &title.toStrategyBattleOnlineButton},
      {"viewButton", {"キャラ いちらん", "Characters"}, palette::Sky, &title.viewButton},
      {"rankingButton", {"ランキング", "Ranking"}, palette::Sky, &title.rankingButton},
  };
  for (size_t i = 0; i < std::size(modes); ++i) {
    const float x = i % 2 == 0 ? 624 : 944;
    // Integer division gives two buttons to a row. Index 5 lands in row 2, at x 944 and y 176 +
    // 176 = 352. The fourth row starts at 440 and ends at 512, 16 above the hint, so a fifth row
    // would run into it.
    const float y = 176 + 88.0f * static_cast<float>(i / 2);
    *modes[i].slot = &layout::AddButton(root, modes[i].name, {x, y, 304, 72}, modes[i].label);
    (*modes[i].slot)->fill = modes[i].fill;
  }
  // The price and the hours are spelled out in the text, here and in the dialogs, so they must be
  // changed together with kUnlockPrice and kUnlockHours.
  layout::AddText(root, "UnlockHint", {624, 528, 624, 48},
                  ui::MultilingualText{"ピンクの モードは 50コインで 24じかん あそべるよ",
                                       "Pink modes open for 24 hours for 50 coins"},
                  16, palette::White)
      .shadow = true;
}

// Builds one mode's unlock window and returns the component that runs it. The prefix keeps node
// names apart between the windows: "Strategy" gives "StrategyNeedsCoinWindow" and
// "StrategyCoinButton". The kind tells the dialog which mode it sells.
NeedsCoinDialog* BuildDialog(Node& root, std::string prefix, ui::MultilingualText mode, NeedsCoinDialog::Mode kind) {
  Node& window = root.AddChild(prefix + "NeedsCoinWindow");
  window.fillParent = true;
  layout::AddBackdrop(window, prefix + "Backdrop");
  Node& card =
      layout::AddPanel(window, prefix + "Card", {320, 160, 640, 400}, palette::Paper, {.blocksPointers = true});
  layout::AddText(card, prefix + "Title", {32, 32, 576, 64}, mode, 48, palette::Sea);
  layout::AddText(card, prefix + "Price", {32, 112, 576, 64},
                  ui::MultilingualText{"50コインで 24じかん あそべます", "Play for 24 hours for 50 coins"}, 32);
  // Empty until the dialog, which receives this text below, writes the player's balance into it.
  auto& balance = layout::AddText(card, prefix + "Balance", {32, 176, 576, 48}, "", 32, palette::Earth);
  layout::AddText(card, prefix + "HowToEarn", {32, 224, 576, 56},
                  ui::MultilingualText{"コインは たいせんに かつ・たからばこ・どうがで もらえるよ",
                                       "Earn coins by winning duels, opening the treasure box or watching a video"},
                  16);
  auto& pay = layout::AddButton(card, prefix + "CoinButton", {32, 296, 304, 72},
                                ui::MultilingualText{"50コインで ひらく", "Unlock: 50 coins"});
  pay.fill = palette::Gold;
  auto& cancel =
      layout::AddButton(card, prefix + "CancelButton", {368, 296, 240, 72}, ui::MultilingualText{"やめる", "Cancel"});
  cancel.shortcut = engine::Key::Escape;
  // The pay button and balance text go in through the constructor, so they must be built first;
  // the listeners need the dialog, so they come after it.
  auto& dialog = window.AddComponent<NeedsCoinDialog>(kind, pay, balance);
  dialog.cancelButton = &cancel;
  pay.AddListener([&dialog] { dialog.ClickCoinButton(); });
  cancel.AddListener([&dialog] { dialog.Hide(); });
  window.AddComponent<sceneutil::DisableWhenAwake>();
  return &dialog;
}

// Builds the review request with three answers, each passed to its own PleaseReviewManager method.
// The caller must store the returned pointer in the title manager, which has no other link to this
// window.
PleaseReviewManager* BuildReview(Node& root) {
  Node& window = root.AddChild("PleaseReview");
  window.fillParent = true;
  layout::AddBackdrop(window, "PleaseReviewBackdrop");
  Node& card =
      layout::AddPanel(window, "PleaseReviewCard", {288, 176, 704, 368}, palette::Paper, {.blocksPointers = true});
  layout::AddText(card, "PleaseReviewText", {32, 32, 640, 160},
                  ui::MultilingualText{"ドゥードゥル・ブロウルを たのしんでる？ レビューを かいてくれると うれしいな！",
                                       "Enjoying Doodle Brawl? A review would make our day!"},
                  32);
  // Added before the buttons because their listeners capture it.
  auto& review = window.AddComponent<PleaseReviewManager>();
  auto& yes = layout::AddButton(card, "ReviewButton", {32, 264, 192, 72}, ui::MultilingualText{"かく！", "Review"});
  yes.fill = palette::Gold;
  yes.shortcut = engine::Key::Return;
  yes.AddListener([&review] { review.AnswerReview(); });
  auto& later =
      layout::AddButton(card, "ReviewLaterButton", {256, 264, 192, 72}, ui::MultilingualText{"あとで", "Later"});
  later.shortcut = engine::Key::Escape;  // Esc puts the question off, it never answers "never"
  later.AddListener([&review] { review.AnswerLater(); });
  // Has no shortcut, unlike the other two, so a stray key cannot give the lasting answer.
  layout::AddButton(card, "ReviewNeverButton", {480, 264, 192, 72}, ui::MultilingualText{"もういい", "No thanks"})
      .AddListener([&review] { review.AnswerNever(); });
  // Hidden by hand, not by the marker: the title opens it before it hides the marked objects.
  window.SetActive(false);
  return &review;
}

// Runs as the scene's builder. The title manager must be added before the helpers, which write
// into its fields, and those fields stay null until the matching helper has run.
void Build(engine::SceneContext& context) {
  Node& root = context.root;
  SceneChanger::AddTo(root);
  root.AddComponent<RewardedAdController>();
  root.AddComponent<AppOpenAdController>();
  art::AddSky(root);
  auto& title = root.AddComponent<TitleManager>();
  BuildHeader(root, title);
  BuildTresureBox(root, title);
  BuildCharacter(root);
  BuildDraw(root, title);
  BuildModes(root, title);
  title.BattleRoyalNeedsCoinWindow =
      BuildDialog(root, "BattleRoyal", {"バトルロイヤル", "Battle royale"}, NeedsCoinDialog::Mode::BattleRoyal);
  title.StrategyNeedsCoinWindow =
      BuildDialog(root, "Strategy", {"ストラテジー", "Strategy battle"}, NeedsCoinDialog::Mode::Strategy);
  // The prefix and the mode say "StrategyOnline", while players see this mode as the gauntlet.
  title.StrategyOnlineNeedsCoinWindow =
      BuildDialog(root, "StrategyOnline", {"かちぬき", "Strategy gauntlet"}, NeedsCoinDialog::Mode::StrategyOnline);
  title.pleaseReviewManager = BuildReview(root);
  BuildFirstFight(root, title);
  context.engine.audio().PlayMusic("title");
}

}  // namespace

// Build is local to this source, so this registration is the only way to reach it from outside.
void TitleScene::Register(engine::SceneManager& scenes) { scenes.Register(std::string(scene::Title), Build); }

}  // namespace doodle::shell
