#include "battle/BattleScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "battle/BattleCameras.h"
#include "battle/Charas.h"
#include "battle/HPMaters.h"
#include "battle/IdleBob.h"
#include "battle/Skies.h"
#include "battle/StageClips.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace doodle::battle {

namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using engine::Vec2;

namespace {

// A figure is 50 × 50 pixels drawn at 6× (8× under the close cameras).
constexpr float kFigureSize = 300;
constexpr float kGroundY = 560;
constexpr Vec2 kHome1{190, kGroundY - kFigureSize};
constexpr Vec2 kHome2{790, kGroundY - kFigureSize};

// A ring of light around a figure during its special move, tinted with the move's colour.
engine::PicturePtr GlowPicture() {
  static const engine::PicturePtr glow = [] {
    constexpr int size = 64;
    auto picture = std::make_shared<engine::Picture>(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        const float r = std::hypot(dx, dy);
        const bool ray = (x + y) % 8 == 0 || (x - y + 64) % 8 == 0;
        if ((r > 26 && r < 30) || (r >= 30 && r < 32 && ray))
          picture->Set(x, y, {255, 255, 255, 255});
        else if (r <= 26)
          picture->Set(x, y, {255, 255, 255, 70});
      }
    return picture;
  }();
  return glow;
}

StageFigure BuildFigure(Node& stage, const std::string& name, Vec2 home, bool facingLeft, Node*& effectNode) {
  Node& figure = stage.AddChild(name);
  figure.SetRect(home.x, home.y, kFigureSize, kFigureSize);
  figure.pivot = {0.5f, 1.0f};
  figure.position = {home.x + kFigureSize / 2, home.y + kFigureSize};
  StageFigure out;
  out.node = &figure;

  Node& effect = figure.AddChild("HissatsuEf");
  effect.SetRect(-48, -48, kFigureSize + 96, kFigureSize + 96);
  out.effect = &effect.AddComponent<ui::Image>(GlowPicture());
  effect.SetActive(false);
  effectNode = &effect;

  Node& body = figure.AddChild("Body");
  body.SetRect(0, 0, kFigureSize, kFigureSize);
  Node& back = body.AddChild("UraRenderer");
  back.SetRect(12, 12, kFigureSize, kFigureSize);
  out.back = &back.AddComponent<ui::Image>();
  out.back->color = palette::WithAlpha(palette::Ink, 0.35f);
  out.back->flipX = facingLeft;
  Node& front = body.AddChild("Renderer");
  front.SetRect(0, 0, kFigureSize, kFigureSize);
  out.front = &front.AddComponent<ui::Image>();
  out.front->flipX = facingLeft;
  body.AddComponent<IdleBob>();
  return out;
}

ui::Text& AddText(Node& parent, const std::string& name, engine::Rect rect, ui::TextValue value, int size,
                  engine::Color color = palette::Ink, bool shadow = false) {
  Node& node = parent.AddChild(name);
  node.SetRect(rect);
  auto& text = node.AddComponent<ui::Text>(std::move(value), size);
  text.color = color;
  text.shadow = shadow;
  return text;
}

core::LANGUAGE LanguageOf(const engine::Engine& engine) {
  return engine.IsJapanese() ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH;
}

}  // namespace

BattleManager& BuildBattleScene(engine::SceneContext& context, BattleSceneSetup setup) {
  Node& root = context.root;
  BattleSceneObjects objects;

  Node& skyNode = root.AddChild("Sky");
  skyNode.fillParent = true;
  auto& sky = skyNode.AddComponent<ui::Image>();
  sky.color = palette::White;

  // Everything the cameras move.
  Node& stage = root.AddChild("Stage");
  stage.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  Node& ground = stage.AddChild("Ground");
  ground.SetRect(-1600, kGroundY, 4480, 800);
  ground.AddComponent<ui::Image>(palette::Grass);
  Node& edge = stage.AddChild("GroundEdge");
  edge.SetRect(-1600, kGroundY, 4480, 8);
  edge.AddComponent<ui::Image>(palette::Forest);

  Node* effect1 = nullptr;
  Node* effect2 = nullptr;
  objects.presentation.figure1 = BuildFigure(stage, "Player01", kHome1, false, effect1);
  objects.presentation.figure2 = BuildFigure(stage, "Player02", kHome2, true, effect2);
  Node& popups = stage.AddChild("Popups");
  popups.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  objects.presentation.popupLayer = &popups;

  auto& animator = stage.AddComponent<engine::Animator>(StageClips::Clips(), StageClips::Transitions());
  animator.applyToNode = false;
  animator.defaultClip = std::string(ToString(CharasAnimation::charain));
  auto& charas = stage.AddComponent<Charas>();

  BattleCameraManager::Def cameraDef;
  cameraDef.stage = &stage;
  cameraDef.figure1 = objects.presentation.figure1.node;
  cameraDef.figure2 = objects.presentation.figure2.node;
  cameraDef.sky = &sky;
  auto& cameras = BattleCameraManager::Create(root, cameraDef);
  Charas::Figures figures;
  figures.figure1 = objects.presentation.figure1.node;
  figures.figure2 = objects.presentation.figure2.node;
  figures.home1 = figures.figure1->position;
  figures.home2 = figures.figure2->position;
  figures.effect1 = effect1;
  figures.effect2 = effect2;
  charas.SetStage(animator, &cameras, figures);

  objects.presentation.maters = &HPMaters::Create(root);
  objects.presentation.charas = &charas;
  objects.presentation.cameras = &cameras;
  objects.presentation.audio = &context.engine.audio();

  const bool royale = setup.params.battleType == core::Const::BattleType::BattleRoyal;
  Node& counter = root.AddChild("RemainRoundCount");
  counter.SetRect(576, royale ? 200 : 32, 128, 112);
  counter.AddComponent<ui::Panel>(palette::Paper).raycastTarget = false;
  AddText(counter, "RemainRoundCountLabel", {8, 4, 112, 32}, ui::MultilingualText{"のこり", "Rounds"}, 16,
          palette::Stone);
  objects.remainRoundCountText = &AddText(counter, "RemainRoundCountText", {8, 36, 112, 64}, "30", 64);

  Node& jikkyoPanel = root.AddChild("JikkyoPanel");
  jikkyoPanel.SetRect(32, 600, 1216, 88);
  jikkyoPanel.AddComponent<ui::Panel>(palette::Paper).raycastTarget = false;
  objects.jikkyo = &AddText(jikkyoPanel, "Jikkyo", {16, 8, 1184, 72}, "", 32);
  objects.presentation.jikkyo = objects.jikkyo;

  Node& end = root.AddChild("DispWhenBattleEnd");
  end.fillParent = true;
  objects.DispWhenBattleEnd = &end;
  objects.victoryText = &AddText(end, "VictoryText", {240, 232, 800, 96}, "", 64, palette::Gold, true);
  objects.player01RateText = &AddText(end, "Player01RateText", {32, 152, 520, 48}, "", 32, palette::White, true);
  objects.player02RateText = &AddText(end, "Player02RateText", {728, 152, 520, 48}, "", 32, palette::White, true);
  objects.player01NewRateText = &AddText(end, "Player01NewRateText", {32, 200, 520, 48}, "", 32, palette::Gold, true);
  objects.player02NewRateText = &AddText(end, "Player02NewRateText", {728, 200, 520, 48}, "", 32, palette::Gold, true);
  objects.coinsEarnedText = &AddText(end, "CoinsEarnedText", {440, 336, 400, 48}, "", 32, palette::Gold, true);

  Node& rewardNode = end.AddChild("RewardVideoButton");
  rewardNode.SetRect(32, 504, 432, 80);
  auto& reward =
      rewardNode.AddComponent<ui::Button>(ui::MultilingualText{"どうがを みて +50コイン", "Watch a video: +50 coins"});
  objects.rewardvideoButton = &reward;
  Node& moreCoin = end.AddChild("MoreCoin");
  moreCoin.SetRect(32, 504, 432, 80);
  moreCoin.AddComponent<ui::Panel>(palette::Gold).raycastTarget = false;
  AddText(moreCoin, "MoreCoinText", {8, 8, 416, 64}, ui::MultilingualText{"+50 コイン ゲット！", "+50 coins!"}, 32);
  moreCoin.SetActive(false);
  objects.moreCoin = &moreCoin;

  Node& countdown = end.AddChild("RemainInterstitialAdStartDisp");
  countdown.SetRect(496, 504, 288, 80);
  countdown.AddComponent<ui::Panel>(palette::Paper).raycastTarget = false;
  AddText(countdown, "RemainInterstitialAdStartLabel", {8, 8, 200, 64}, ui::MultilingualText{"こうこく まで", "Ad in"},
          32);
  objects.remainInterstitialAdStartTimeSecond =
      &AddText(countdown, "RemainInterstitialAdStartTimeSecond", {208, 8, 72, 64}, "7", 48);
  objects.remainInterstitialAdStartDisp = &countdown;

  Node& titleNode = end.AddChild("ToTitleButton");
  titleNode.SetRect(1008, 504, 240, 80);
  objects.toTitleButton = &titleNode.AddComponent<ui::Button>(ui::MultilingualText{"タイトルへ", "To title"});
  objects.toTitleButton->shortcut = engine::Key::Escape;
  Node& replayNode = end.AddChild("ShareReplayButton");
  replayNode.SetRect(952, 408, 296, 80);
  objects.shareReplayButton =
      &replayNode.AddComponent<ui::Button>(ui::MultilingualText{"リプレイを シェア", "Share replay"});
  objects.shareReplayText = &AddText(end, "ShareReplayText", {648, 344, 600, 56}, "", 32, palette::White, true);
  end.SetActive(false);

  if (setup.params.language == core::LANGUAGE::Invalid) setup.params.language = LanguageOf(context.engine);
  auto& manager = root.AddComponent<BattleManager>(std::move(setup.params), std::move(setup.hooks), objects);
  reward.AddListener([&manager] { manager.ClickRewardVideo(); });
  objects.toTitleButton->AddListener([&manager] { manager.ToTitle(); });
  objects.shareReplayButton->AddListener([&manager] { manager.ShareReplay(); });
  return manager;
}

void RegisterBattleScene(engine::SceneManager& scenes, BattleSceneSource source) {
  scenes.Register(std::string(kBattleSceneName), [source = std::move(source)](engine::SceneContext& context) {
    BuildBattleScene(context, source ? source(context.engine) : BattleSceneSetup{});
  });
}

}  // namespace doodle::battle
