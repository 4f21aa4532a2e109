/*
 * Lays out the screen shown after a battle and gives the manager component refs to the nodes it
 * drives. Nodes are added back to front, so the backgrounds and the falling losers come before the
 * title, the winners and the buttons. The builder does not look at who won or which kind of battle
 * it was: both backgrounds and both sets of buttons are made, some in the same place. Registration
 * keeps a source that makes the setup while the scene is being built.
 */
#include "strategy/scene/end/StrategyBattleEndScene.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"

namespace doodle::strategy {

namespace {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using ui::MultilingualText;

// With the picture size below, a card has (216 − 200) / 2 = 8 left on each side. AddPictureCard
// also leaves 8 above, so a card 216 high has 8 below too.
constexpr float kCardWidth = 216;
constexpr float kPicture = 200;  // a drawn picture at 4×

struct Scenery {
  engine::Color top, middle, bottom, ground, groundEdge;
};

// Bands of the winner's colour behind everything: warm for 1P, cool for 2P.
Node& AddBackground(Node& root, const char* name, Scenery look) {
  Node& bg = layout::AddNode(root, name, {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  // The heights must add up without a gap: 240 + 160 + 224 + 96 = 720. The edge comes last because
  // it covers the top 8 pixels of the ground.
  layout::AddPanel(bg, "Band0", {0, 0, 1280, 240}, look.top, layout::kFlat);
  layout::AddPanel(bg, "Band1", {0, 240, 1280, 160}, look.middle, layout::kFlat);
  layout::AddPanel(bg, "Band2", {0, 400, 1280, 224}, look.bottom, layout::kFlat);
  layout::AddPanel(bg, "Ground", {0, 624, 1280, 96}, look.ground, layout::kFlat);
  layout::AddPanel(bg, "GroundEdge", {0, 624, 1280, 8}, look.groundEdge, layout::kFlat);
  return bg;
}

ui::Text& AddShadowed(Node& parent, const char* name, engine::Rect rect, ui::TextValue value, int size,
                      engine::Color color = palette::White) {
  ui::Text& text = layout::AddText(parent, name, rect, std::move(value), size, color);
  text.shadow = true;
  return text;
}

// One picture on a paper card; returns the picture's node.
Node& AddPictureCard(Node& parent, const std::string& name, engine::Rect rect, engine::Color fill) {
  Node& card = layout::AddPanel(parent, name, rect, fill);
  // The result is the picture inside the card, so a caller that keeps its ref does not hold the
  // card itself.
  return layout::AddImage(card, name + "Image", {(rect.width - kPicture) / 2, 8, kPicture, kPicture}).node();
}

ui::Button& AddWideButton(Node& parent, const char* name, engine::Rect rect, MultilingualText label,
                          engine::Color fill) {
  ui::Button& button = layout::AddButton(parent, name, rect, std::move(label));
  button.fill = fill;
  return button;
}

}  // namespace

StrategyBattleEndManager& BuildStrategyBattleEndScene(engine::SceneContext& context, StrategyEndSetup setup) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  Node& controller = root.AddChild("StrategyBattleEndManager");
  auto& m = controller.AddComponent<StrategyBattleEndManager>();
  // Init takes over the setup before any ref below is filled, so it cannot use the scene's nodes
  // yet.
  m.Init(std::move(setup));

  m.LeftBG =
      AddBackground(root, "LeftBG", {palette::Rose, palette::Orange, palette::Gold, palette::Fire, palette::Earth})
          .Ref();
  m.RightBG =
      AddBackground(root, "RightBG", {palette::Night, palette::Sea, palette::Sky, palette::Grass, palette::Forest})
          .Ref();

  // The rain falls behind the winners; x = 0 is the middle of the screen.
  Node& rain = layout::AddNode(root, "LoserParent", {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  m.LoserParent = rain.Ref();

  // A dark band keeps the light title readable over the pictures falling behind it.
  Node& band =
      layout::AddPanel(root, "TitleBand", {0, 12, 1280, 80}, palette::WithAlpha(palette::Ink, 0.7f), layout::kFlat);
  m.TitleText = AddShadowed(band, "TitleText", {32, 0, 1216, 80}, "", 64).node().Ref();

  Node& boss = layout::AddPanel(root, "WinnerBoss", {524, 104, 232, 272}, palette::Gold);
  m.WinnerBossImage = layout::AddImage(boss, "WinnerBossImage", {16, 8, kPicture, kPicture}).node().Ref();
  layout::AddText(boss, "WinnerBossLabel", {8, 216, 216, 48}, MultilingualText{"ボス", "Boss"}, 32);

  // Sized for five cards: 5 × 216 + 4 × 16 = 1144, and 68 on either side makes 1280. Another
  // number of winner images needs a new x and width to stay centred.
  Node& members = layout::AddNode(root, "WinnerMembers", {68, 392, 1144, 216});
  for (size_t i = 0; i < m.WinnerImages.size(); ++i) {
    const float x = static_cast<float>(i) * (kCardWidth + 16);
    m.WinnerImages[i] =
        AddPictureCard(members, "WinnerImage" + std::to_string(i + 1), {x, 0, kCardWidth, 216}, palette::Paper).Ref();
  }

  Node& notice = layout::AddPanel(root, "AdNotice", {320, 640, 640, 64});
  m.AdNotice = notice.Ref();
  m.AdNoticeText = layout::AddText(notice, "AdNoticeText", {8, 0, 624, 64}, "", 32).node().Ref();

  ui::Button& back = AddWideButton(root, "BackButton", {48, 640, 352, 64}, {"もどる", "Back"}, palette::Gold);
  back.shortcut = engine::Key::Escape;
  back.preferFocus = true;
  m.BackButton = back.node().Ref();
  ui::Button& video = AddWideButton(root, "RewardsVideoButton", {784, 640, 448, 64},
                                    {"どうがを みて 50コイン", "Watch a video: 50 coins"}, palette::Paper);
  m.RewardsVideoButton = video.node().Ref();
  // Lies exactly over the video button, so the reward message can take its place.
  Node& earned = layout::AddPanel(root, "EarnRewardsDisp", {784, 640, 448, 64}, palette::Gold);
  layout::AddText(earned, "EarnRewardsText", {8, 0, 432, 64}, MultilingualText{"50コイン ゲット！", "+50 coins!"}, 32);
  m.EarnRewardsDisp = earned.Ref();

  // Shares both its rectangle and the Escape key with the back button, so only one of the two
  // makes sense at a time. Nothing here hides either; the manager gets a ref to each.
  ui::Button& suspend =
      AddWideButton(root, "OnlineSuspendButton", {48, 640, 352, 64}, {"ちゅうだん", "Suspend"}, palette::Paper);
  suspend.shortcut = engine::Key::Escape;
  m._onlineSuspendButton = suspend.node().Ref();
  ui::Button& next = AddWideButton(root, "OnlineNextButton", {880, 640, 352, 64}, {"つぎへ", "Next"}, palette::Gold);
  next.shortcut = engine::Key::Return;
  m._onlineNextButton = next.node().Ref();
  return m;
}

void RegisterStrategyBattleEndScene(engine::SceneManager& scenes, StrategyEndSource source) {
  scenes.Register(std::string(kStrategyBattleEndSceneName),
                  [source = std::move(source)](engine::SceneContext& context) {
                    // The source must not be empty: calling an empty std::function throws.
                    BuildStrategyBattleEndScene(context, source(context.engine));
                  });
}

}  // namespace doodle::strategy
