/*
 * Builds the node tree of the battle and collects pointers to its parts in a BattleSceneObjects,
 * which goes to the BattleManager created at the end. The stage sits inside a shaking node and
 * carries the animator, Charas and both figures, while meters, commentary, popups and the end
 * screen hang from the root and so stay clear of camera and shake. The order of the steps matters:
 * the figures exist before the cameras and Charas are given them, and the manager comes last
 * because it takes the finished set. The button listeners then lead back to the manager.
 */
#include "battle/BattleScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/HPMaters.h"
#include "battle/HitEffects.h"
#include "battle/IdleBob.h"
#include "battle/Skies.h"
#include "battle/StageClips.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using engine::Vec2;

namespace {

// A figure is 50 × 50 pixels drawn at 6× (8× under the close cameras).
constexpr float kFigureSize = 300;
// The top edge of the ground, and the height at which the figures' feet stand.
constexpr float kGroundY = 560;
// Homes are top left corners: 560 - 300 puts the top at 260. BuildFigure turns them into foot
// positions.
constexpr Vec2 kHome1{190, kGroundY - kFigureSize};
constexpr Vec2 kHome2{790, kGroundY - kFigureSize};
constexpr float kSafeMargin = 32;

// A ring of light around a figure during its special move, tinted with the move's colour.
engine::PicturePtr GlowPicture() {
  // Drawn once, on first use, and then shared by both figures. The tint belongs to each image, so
  // the picture itself stays white.
  static const engine::PicturePtr glow = [] {
    constexpr int size = 64;
    auto picture = std::make_shared<engine::Picture>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The centre of 64 pixels lies between pixels 31 and 32, hence 31.5.
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        const float r = std::hypot(dx, dy);
        // Picks diagonals 8 pixels apart in both directions. Adding 64 keeps x - y positive and,
        // being a multiple of 8, does not shift the pattern.
        const bool ray = (x + y) % 8 == 0 || (x - y + 64) % 8 == 0;
        // Three zones by distance: a faint disc up to 26, a solid ring up to 30, and spikes up to
        // 32 where a diagonal passes. Pixel (60, 32) is about 28.5 from the centre and so falls in
        // the solid ring.
        if ((r > 26 && r < 30) || (r >= 30 && r < 32 && ray))
          picture->Set(x, y, {255, 255, 255, 255});
        else if (r <= 26)
          picture->Set(x, y, {255, 255, 255, 70});
      }
    return picture;
  }();
  return glow;
}

// Builds a glow and a Body under one figure node. The glow's node goes back through effectNode,
// because Charas switches the node while the presentation tints the image.
StageFigure BuildFigure(Node& stage, const std::string& name, Vec2 home, bool facingLeft, Node*& effectNode) {
  Node& figure = layout::AddNode(stage, name, {home.x, home.y, kFigureSize, kFigureSize});
  // With the pivot at the bottom centre, position means the feet: home (190, 260) becomes (340,
  // 560). Charas adds the clips' offsets to this point.
  figure.pivot = {0.5f, 1.0f};
  figure.position = {home.x + kFigureSize / 2, home.y + kFigureSize};
  StageFigure out;
  out.node = &figure;

  // Reaches 48 pixels past the figure on each side, so it measures 396 across.
  out.effect = &layout::AddImage(figure, "HissatsuEf", {-48, -48, kFigureSize + 96, kFigureSize + 96});
  out.effect->picture = GlowPicture();
  effectNode = &out.effect->node();
  // Hidden until a clip gives a glow value above zero, which Charas::ApplyPose turns into
  // visibility and alpha.
  effectNode->SetActive(false);

  // A node of its own for the pictures and the idle movement: Charas overwrites the figure node's
  // position and rotation on every update.
  Node& body = layout::AddNode(figure, "Body", {0, 0, kFigureSize, kFigureSize});
  // Set off by 12 pixels to the right and down, so the shadow shows past the front picture.
  out.back = &layout::AddImage(body, "UraRenderer", {12, 12, kFigureSize, kFigureSize},
                               palette::WithAlpha(palette::Ink, 0.35f));
  out.back->flipX = facingLeft;
  out.front = &layout::AddImage(body, "Renderer", {0, 0, kFigureSize, kFigureSize});
  out.front->flipX = facingLeft;
  ui::Image& flash = layout::AddImage(body, "HitFlash", {0, 0, kFigureSize, kFigureSize});
  // Flipped like the front picture, or the white flash would not match the figure's outline.
  flash.flipX = facingLeft;
  out.flash = &figure.AddComponent<HitFlash>();
  // The component sits on the figure node but its image lies under Body, so the link has to be
  // made by hand.
  out.flash->SetOverlay(&flash);
  body.AddComponent<IdleBob>();
  return out;
}

ui::Text& AddShadowedText(Node& parent, const std::string& name, engine::Rect rect, ui::TextValue value, int size,
                          engine::Color color) {
  ui::Text& text = layout::AddText(parent, name, rect, std::move(value), size, color);
  text.shadow = true;
  return text;
}

core::LANGUAGE LanguageOf(const engine::Engine& engine) {
  return engine.IsJapanese() ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH;
}

}  // namespace

BattleManager& BuildBattleScene(engine::SceneContext& context, BattleSceneSetup setup) {
  Node& root = context.root;
  BattleSceneObjects objects;
  const bool royale = setup.params.battleType == core::Const::BattleType::BattleRoyal;
  // The two kinds of meters end at different heights, and the arena, the camera frame and the
  // popup area below are all derived from this value.
  const float hudBottom = royale ? HPMaters::kBattleRoyalBottom : HPMaters::kVsBottom;
  // Figures stand, and popups show, between the meters and the commentary.
  const float arenaTop = hudBottom + 16;
  constexpr float kCommentaryTop = 600;

  // The empty rectangle has no effect on the final size, since the sky fills its parent.
  ui::Image& sky = layout::AddImage(root, "Sky", {});
  sky.node().fillParent = true;

  // Everything the cameras move, under the node that shakes it.
  Node& shake = layout::AddNode(root, "StageShake", {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  objects.presentation.shake = &shake.AddComponent<StageShake>();
  // Kept apart from the shaking node: the cameras are given this one, so their movement and the
  // shake are set on different nodes.
  Node& stage = layout::AddNode(shake, "Stage", {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  // Spans -1600 to 2880, far past the canvas on both sides, so a moved or zoomed stage still shows
  // ground at its edges.
  layout::AddImage(stage, "Ground", {-1600, kGroundY, 4480, 800}, palette::Grass);
  layout::AddImage(stage, "GroundEdge", {-1600, kGroundY, 4480, 8}, palette::Forest);

  Node* effect1 = nullptr;
  Node* effect2 = nullptr;
  objects.presentation.figure1 = BuildFigure(stage, "Player01", kHome1, false, effect1);
  objects.presentation.figure2 = BuildFigure(stage, "Player02", kHome2, true, effect2);

  auto& animator = stage.AddComponent<engine::Animator>(StageClips::Clips(), StageClips::Transitions());
  // The clips hold values for two figures, not for the stage node. Charas::ApplyPose reads them by
  // name, such as p1x, and places the figures itself.
  animator.applyToNode = false;
  animator.defaultClip = std::string(ToString(CharasAnimation::charain));
  auto& charas = stage.AddComponent<Charas>();

  BattleCameraManager::Def cameraDef;
  cameraDef.stage = &stage;
  cameraDef.figure1 = objects.presentation.figure1.node;
  cameraDef.figure2 = objects.presentation.figure2.node;
  cameraDef.sky = &sky;
  // Runs down to the bottom of the canvas, unlike the figures' arena, which ends at the ground.
  cameraDef.frame = {kSafeMargin, arenaTop, engine::kCanvasWidth - 2 * kSafeMargin, engine::kCanvasHeight - arenaTop};
  auto& cameras = BattleCameraManager::Create(root, cameraDef);
  Charas::Figures figures;
  figures.figure1 = objects.presentation.figure1.node;
  figures.figure2 = objects.presentation.figure2.node;
  // Read after BuildFigure has moved the position to the feet; using kHome1 here would shift the
  // figure by half its width and its full height.
  figures.home1 = figures.figure1->position;
  figures.home2 = figures.figure2->position;
  figures.effect1 = effect1;
  figures.effect2 = effect2;
  // The lower edge is the ground, so a figure at home already touches it and a clip cannot push
  // the feet below.
  figures.arena = {kSafeMargin, arenaTop, engine::kCanvasWidth - 2 * kSafeMargin, kGroundY - arenaTop};
  charas.SetStage(animator, &cameras, figures);

  objects.presentation.maters = &HPMaters::Create(root);
  objects.presentation.charas = &charas;
  objects.presentation.cameras = &cameras;
  objects.presentation.audio = &context.engine.audio();

  // The duel's counter sits between the two meters; the royale's meters fill the top, so its
  // counter closes the commentary bar.
  const engine::Rect counterRect =
      royale ? engine::Rect{1120, kCommentaryTop, 128, 88} : engine::Rect{576, 32, 128, 112};
  // Placed at the right end of the commentary row in a royale and top centre in a duel, as chosen
  // above.
  Node& counter = layout::AddPanel(root, "RemainRoundCount", counterRect);
  layout::AddText(counter, "RemainRoundCountLabel", {8, 4, 112, royale ? 24.0f : 32.0f},
                  layout::Both("のこり", "Rounds"), 16, palette::Stone);
  objects.remainRoundCountText =
      &layout::AddText(counter, "RemainRoundCountText",
                       royale ? engine::Rect{8, 28, 112, 56} : engine::Rect{8, 36, 112, 64}, "30", royale ? 48 : 64);

  // In a royale the bar ends at 32 + 1072 = 1104, which leaves 16 pixels before the counter at
  // 1120. In a duel it runs on to 1248, where the counter would have ended.
  Node& jikkyoPanel = layout::AddPanel(root, "JikkyoPanel", {32, kCommentaryTop, royale ? 1072.0f : 1216.0f, 88});
  // Width follows the panel, with 16 pixels free on either side: 1040 in a royale, 1184 in a duel.
  objects.jikkyo = &layout::AddText(jikkyoPanel, "Jikkyo", {16, 8, jikkyoPanel.size.x - 32, 72}, "", 32);
  objects.presentation.jikkyo = objects.jikkyo;

  Node& popups = layout::AddNode(root, "Popups", {0, 0, engine::kCanvasWidth, engine::kCanvasHeight});
  objects.presentation.popupLayer = &popups;
  // Leaves 8 pixels below the meters and above the commentary. Were hudBottom 150, the area would
  // start at 158 and be 434 high, ending at 592.
  objects.presentation.popupArea = {kSafeMargin, hudBottom + 8, engine::kCanvasWidth - 2 * kSafeMargin,
                                    kCommentaryTop - 8 - (hudBottom + 8)};

  Node& timeUp = layout::AddPanel(root, "TimeUp", {320, 272, 640, 128}, palette::Gold);
  AddShadowedText(timeUp, "TimeUpText", {16, 16, 608, 96}, layout::Both("タイムアップ！", "Time up!"), 64,
                  palette::White);
  // Built hidden; the manager reaches it through objects.timeUp.
  timeUp.SetActive(false);
  objects.timeUp = &timeUp;

  // Parent of the whole end screen, so one switch on this node shows or hides everything below it.
  Node& end = root.AddChild("DispWhenBattleEnd");
  end.fillParent = true;
  objects.DispWhenBattleEnd = &end;
  // The end texts sit on backings of their own: over the winner's picture bare text was lost in it.
  Node& victoryBand = layout::AddPanel(end, "VictoryBand", {0, 264, engine::kCanvasWidth, 136},
                                       palette::WithAlpha(palette::Ink, 0.78f), layout::kFlat);
  objects.victoryText = &AddShadowedText(victoryBand, "VictoryText", {240, 4, 800, 80}, "", 64, palette::Gold);
  objects.coinsEarnedText = &AddShadowedText(victoryBand, "CoinsEarnedText", {440, 84, 400, 48}, "", 32, palette::Gold);
  // What the two numbers are: a new player meets a rating here first.
  auto ratePanel = [&](const std::string& player, float x, ui::Text*& rate, ui::Text*& newRate) {
    Node& panel = layout::AddPanel(end, player + "RatePanel", {x, 152, 400, 104});
    layout::AddText(panel, player + "RateLabel", {8, 4, 96, 24}, layout::Both("レート", "Rating"), 16, palette::Earth);
    // rate and newRate are references to the pointers in objects, so these assignments fill the
    // manager's set directly.
    rate = &layout::AddText(panel, player + "RateText", {96, 4, 208, 48}, "", 32);
    newRate = &layout::AddText(panel, player + "NewRateText", {8, 52, 384, 48}, "", 32);
  };
  // Panels 400 wide at 92 and 788 span 92 to 492 and 788 to 1188.
  ratePanel("Player01", 92, objects.player01RateText, objects.player01NewRateText);
  ratePanel("Player02", 788, objects.player02RateText, objects.player02NewRateText);

  auto& reward = layout::AddButton(end, "RewardVideoButton", {32, 504, 432, 80},
                                   layout::Both("どうがを みて +50コイン", "Watch a video: +50 coins"));
  objects.rewardvideoButton = &reward;
  // Has the same rectangle as the reward button, so the two are meant to be shown in turn; this
  // one starts hidden.
  Node& moreCoin = layout::AddPanel(end, "MoreCoin", {32, 504, 432, 80}, palette::Gold);
  layout::AddText(moreCoin, "MoreCoinText", {8, 8, 416, 64}, layout::Both("+50 コイン ゲット！", "+50 coins!"));
  moreCoin.SetActive(false);
  objects.moreCoin = &moreCoin;

  Node& countdown = layout::AddPanel(end, "RemainInterstitialAdStartDisp", {496, 504, 288, 80});
  layout::AddText(countdown, "RemainInterstitialAdStartLabel", {8, 8, 200, 64}, layout::Both("こうこく まで", "Ad in"));
  objects.remainInterstitialAdStartTimeSecond =
      &layout::AddText(countdown, "RemainInterstitialAdStartTimeSecond", {208, 8, 72, 64}, "7", 48);
  objects.remainInterstitialAdStartDisp = &countdown;

  objects.toTitleButton =
      &layout::AddButton(end, "ToTitleButton", {1008, 504, 240, 80}, layout::Both("タイトルへ", "To title"));
  // Escape does the same as a click on this button.
  objects.toTitleButton->shortcut = engine::Key::Escape;
  objects.shareReplayButton = &layout::AddButton(end, "ShareReplayButton", {952, 408, 296, 80},
                                                 layout::Both("リプレイを シェア", "Share replay"));
  // Its backing on the text's own node, so it shows and hides with the text.
  Node& shareText = layout::AddPanel(end, "ShareReplayText", {496, 416, 440, 72});
  objects.shareReplayText = &shareText.AddComponent<ui::Text>("", 32);
  // Hides the end screen while its children keep their own state, so MoreCoin stays hidden when
  // the parent is shown.
  end.SetActive(false);

  // Must come before the next line, which moves the parameters away. A language chosen by the
  // caller is kept.
  if (setup.params.language == core::LANGUAGE::Invalid) setup.params.language = LanguageOf(context.engine);
  auto& manager = root.AddComponent<BattleManager>(std::move(setup.params), std::move(setup.hooks), objects);
  // The listeners hold a reference to the manager, a component of the root above these buttons, so
  // it must live as long as they can be clicked.
  reward.AddListener([&manager] { manager.ClickRewardVideo(); });
  objects.toTitleButton->AddListener([&manager] { manager.ToTitle(); });
  objects.shareReplayButton->AddListener([&manager] { manager.ShareReplay(); });
  return manager;
}

void RegisterBattleScene(engine::SceneManager& scenes, BattleSceneSource source) {
  // The source is stored here but asked anew at each load, so a later battle can have other
  // fighters. Without a source the scene is built from a default setup.
  scenes.Register(std::string(kBattleSceneName), [source = std::move(source)](engine::SceneContext& context) {
    BuildBattleScene(context, source ? source(context.engine) : BattleSceneSetup{});
  });
}

}  // namespace doodle::battle
