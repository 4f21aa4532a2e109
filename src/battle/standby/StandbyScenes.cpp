/*
 * Builds the standby screen and the battle royale result screen and registers both. Each builder
 * adds the scene changer and backdrop, creates the manager component, then places the widgets and
 * stores their references in it. On the standby screen the buttons call straight into
 * StandbyManager, which also switches between widgets that share a place. The interstitial comes
 * from the factory given at registration or, without one, from the shell's ad controller.
 */
#include "battle/standby/StandbyScenes.h"

#include "battle/standby/BattleResultManager.h"
#include "battle/standby/Loser.h"
#include "battle/standby/StandbyManager.h"
#include "engine/Palette.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "shell/ControllerAds.h"
#include "shell/InterstitialAdController.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using ui::MultilingualText;

namespace {

void BuildBackdrop(Node& root) {
  // Covers the whole 1280 × 720 area, so it has to come before the panels that lie on it.
  layout::AddPanel(root, "Sky", {0, 0, 1280, 720}, palette::Sky, layout::kFlat);
  layout::AddPanel(root, "SkyTop", {0, 0, 1280, 24}, palette::Sea, layout::kFlat);
  layout::AddPanel(root, "Ground", {0, 500, 1280, 220}, palette::Grass, layout::kFlat);
  layout::AddPanel(root, "GroundEdge", {0, 500, 1280, 8}, palette::Forest, layout::kFlat);
}

// Dereferences without a check, so the node must carry a Text component, as those made by AddText
// do.
ui::Text& TextOf(Node& node) { return *node.GetComponent<ui::Text>(); }

}  // namespace

void BuildStandbyScene(engine::SceneContext& context, std::shared_ptr<shell::InterstitialAd> interstitial) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildBackdrop(root);
  Node& controller = root.AddChild("StandbyManager");
  // The click handlers below capture m by reference, so they are valid only as long as this
  // component lives. The interstitial is moved in and must not be used afterwards.
  auto& m = controller.AddComponent<StandbyManager>(std::move(interstitial));

  Node& label = layout::AddText(root, "StandByLabel", {32, 32, 960, 64},
                                MultilingualText{"バトルの じゅんびちゅう…", "Getting ready to fight…"}, 48)
                    .node();
  TextOf(label).align = ui::TextAlign::Left;
  m.StandByLabel = label.Ref();

  m.motteiruCoinCount = layout::AddCoinPanel(root, {1008, 32, 240, 64}, "motteiruCoinCount").node().Ref();

  // Shares its area with the two start buttons at (416, 112); the manager decides which of them is
  // visible.
  Node& remain = layout::AddPanel(root, "RemainTexts", {336, 112, 608, 96});
  layout::AddText(remain, "RemainBefore", {16, 16, 240, 64}, MultilingualText{"バトルまで あと", "Battle in"}, 32);
  // StandbyManager::Start replaces the "30" with standbyTimeSecond once the pending battle is
  // accepted.
  Node& count = layout::AddText(remain, "countdownText", {256, 0, 160, 96}, "30", 64, palette::Fire).node();
  TextOf(count).shadow = true;
  m.countdownText = count.Ref();
  layout::AddText(remain, "RemainAfter", {416, 16, 176, 64}, MultilingualText{"びょう", "seconds"}, 32);
  m.RemainTexts = remain.Ref();

  Node& start = layout::AddButton(
                    root, "BattleStartButton", {416, 112, 448, 96},
                    MultilingualText{"バトル スタート！", "Start the battle!"}, [&m] { m.GoToBattle(); }, 48)
                    .node();
  start.GetComponent<ui::Button>()->fill = palette::Gold;
  start.GetComponent<ui::Button>()->shortcut = engine::Key::Return;  // shown only once the wait is over
  // Stays hidden until ShowReady turns it on and RemainTexts off.
  start.SetActive(false);
  m.BattleStartButton = start.Ref();

  Node& fighters = root.AddChild("BGCharaParent");
  // The area ends at 592, just above the offers at 600. Five or more fighters need the most
  // height: the second row starts at 150 + 34 = 184 and is 174 high, so it ends at 358 of 368.
  fighters.SetRect(0, 224, 1280, 368);  // between the countdown and the coin offers
  m.BGCharaParent = fighters.Ref();
  // Centred on x = 640, in the gap between two facing fighters, whose pictures span 180 to 480 and
  // 800 to 1100.
  Node& versus = layout::AddText(root, "Versus", {560, 320, 160, 96}, "VS", 64, palette::Gold).node();
  TextOf(versus).shadow = true;
  m.versusText = versus.Ref();

  Node& skip = layout::AddPanel(root, "Coindesuguni", {32, 600, 400, 88});
  // The price is written out in the label, here and on the banner offer below. The amounts charged
  // are the constants CoindesuguniButtonNeedsCoin and CoindeBannerDisableNeedsCoin, so label and
  // constant must change together.
  m.CoindesuguniButton = layout::AddButton(skip, "CoindesuguniButton", {8, 8, 384, 72},
                                           MultilingualText{"50コインで すぐ バトル", "Fight now: 50 coins"},
                                           [&m] { m.BattleStartWithCoin(); })
                             .node()
                             .Ref();
  m.Coindesuguni = skip.Ref();

  Node& bannerOff =
      layout::AddButton(
          root, "CoindeBannerDisable", {448, 600, 368, 88},
          MultilingualText{"こうこくオフ 20コイン", "Hide the ad: 20 coins"}, [&m] { m.BannerDisableWithCoin(); }, 32)
          .node();
  m.CoindeBannerDisable = bannerOff.Ref();

  Node& ad = layout::AddPanel(root, "AdOsusume", {832, 600, 416, 88}, palette::Paper);
  layout::AddText(ad, "AdOsusumeText", {8, 8, 112, 72}, MultilingualText{"まつあいだに", "While you wait"}, 16);
  m.AdStartButton = layout::AddButton(ad, "AdStartButton", {128, 8, 280, 72},
                                      MultilingualText{"こうこくを みる", "Watch an ad"}, [&m] { m.AdStart(); })
                        .node()
                        .Ref();
  // Appears when the countdown runs, since an ad is offered as a way to pass the wait.
  ad.SetActive(false);
  m.AdOsusume = ad.Ref();

  // Has the same rectangle and the same Return shortcut as BattleStartButton. That works because
  // CountdownStart hides this button before ShowReady can show the other.
  Node& countdownStart =
      layout::AddButton(root, "CountdownStartButton", {416, 112, 448, 96},
                        MultilingualText{"まちはじめる", "Start waiting"}, [&m] { m.CountdownStart(); })
          .node();
  countdownStart.GetComponent<ui::Button>()->shortcut = engine::Key::Return;
  m.CountdownStartButtonText = countdownStart.Ref();
  m.CountdownStartButton = countdownStart.Ref();

  m.onlineCharaDetailButton =
      layout::AddButton(root, "onlineCharaDetailButton", {1008, 112, 240, 72},
                        MultilingualText{"あいてを みる", "Opponent"}, [&m] { m.OpenOpponentWindow(); })
          .node()
          .Ref();
  // Start shows it for an online duel only. A start that fails never gets that far, so the button
  // stays hidden then.
  m.onlineCharaDetailButton.Get()->SetActive(false);

  // The house banner at the bottom edge; the coin offer above hides it.
  Node& banner = layout::AddPanel(root, "Banner", {0, 696, 1280, 24}, palette::Night, layout::kFlat);
  layout::AddText(banner, "BannerText", {0, 0, 1280, 24},
                  MultilingualText{"キャラを たくさん かいて つよく なろう！", "Draw more fighters, grow stronger!"},
                  16, palette::White);
  m.banner = banner.Ref();

  // OpenOpponentWindow puts the RateWindow under this node and searches it for one that is already
  // open.
  Node& ui = root.AddChild("uiParent");
  ui.fillParent = true;
  m.uiParent = ui.Ref();

  Node& error = layout::AddPanel(root, "StandbyError", {320, 200, 640, 320});
  layout::AddText(error, "StandbyErrorText", {32, 32, 576, 160},
                  MultilingualText{"まっている バトルが ありません。", "There is no battle waiting."}, 32);
  Node& back = layout::AddButton(error, "StandbyErrorBack", {192, 216, 256, 80},
                                 MultilingualText{"タイトルへ", "To the title"}, {})
                   .node();
  // The scene changer is looked up when the button is clicked. The handler uses root instead of
  // the manager, so it also works when Start has failed.
  back.GetComponent<ui::Button>()->AddListener([&root] { shell::SceneChanger::Of(root.engine()).GoToTitle(); });
  back.GetComponent<ui::Button>()->shortcut = engine::Key::Escape;
  error.GetComponent<ui::Panel>()->raycastTarget = true;
  // Start shows this panel when the profile cannot be read or holds no battle that can be fought.
  error.SetActive(false);
  m.errorText = error.Ref();
}

void BuildBattleResultScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildBackdrop(root);
  auto& m = root.AddChild("BattleResultManager").AddComponent<BattleResultManager>();

  Node& title = layout::AddText(root, "ResultTitle", {32, 32, 800, 64},
                                MultilingualText{"バトルロイヤルの けっか", "Battle royale results"}, 48)
                    .node();
  TextOf(title).align = ui::TextAlign::Left;

  Node& winner = layout::AddPanel(root, "WinnerPanel", {32, 128, 336, 464}, palette::Gold);
  layout::AddText(winner, "WinnerRank", {0, 8, 336, 64}, MultilingualText{"1い", "1st"}, 48);
  m.WinnerRenderer = layout::AddImage(winner, "WinnerRenderer", {18, 72, 300, 300}).node().Ref();
  m.WinnerNameText = layout::AddText(winner, "WinnerNameText", {16, 384, 304, 64}, "", 32).node().Ref();

  Node& losers = root.AddChild("Losers");
  // Holds two rows of four cards exactly: 4 * 200 + 3 * 16 = 848 wide and 2 * 256 + 16 = 528 high.
  // Eight fighters leave seven losers, so they fit.
  losers.SetRect(400, 128, 848, 528);
  auto& grid = losers.AddComponent<ui::Grid>();
  // Takes the card size from Loser so that the grid follows when the card changes; the total size
  // above is a plain number and has to be adjusted by hand.
  grid.cellSize = {Loser::kWidth, Loser::kHeight};
  grid.spacing = {16, 16};
  grid.columns = 4;
  m.Losers = losers.Ref();

  Node& back =
      layout::AddButton(root, "backButton", {32, 616, 336, 72}, MultilingualText{"タイトルへ", "To the title"}).node();
  back.GetComponent<ui::Button>()->shortcut = engine::Key::Escape;
  // The click action is attached later, in BattleResultManager::Start.
  m.backButton = back.Ref();
}

void RegisterStandbyScenes(engine::SceneManager& scenes, InterstitialFactory interstitial) {
  // The lambda keeps its own copy of the factory and calls it whenever the scene is built, not at
  // registration.
  scenes.Register(std::string(shell::scene::BattleStandBy), [interstitial](engine::SceneContext& context) {
    if (interstitial) return BuildStandbyScene(context, interstitial(context.engine));
    // The controller loads and pumps the shell's advertisements while the screen is up.
    context.root.AddChild("InterstitialAdController").AddComponent<shell::InterstitialAdController>();
    BuildStandbyScene(context, std::make_shared<shell::ControllerInterstitialAd>());
  });
  scenes.Register(std::string(shell::scene::BattleResult), BuildBattleResultScene);
}

}  // namespace doodle::battle
