/*
 * Builds the node tree of the game screen and hands its parts to a TheSameGameManager, which runs
 * the game on them. The tree comes first and the manager last, because the manager takes a filled
 * TheSameGameObjects. The back and pause buttons are made before the manager exists, so their
 * listeners call through shared function holders that are filled at the end. The opening card
 * starts active; the overtime text and the cannot-start and pause screens start inactive.
 */
#include <functional>
#include <memory>
#include <string>

#include "engine/Palette.h"
#include "engine/ui/Panel.h"
#include "samepicture/TheSameLayout.h"
#include "samepicture/TheSameScenes.h"
#include "shell/ShellArt.h"

namespace doodle::samepicture {
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
namespace art = shell::art;

// Two rows of two areas with the timer's strip between them.
constexpr std::array<engine::Rect, PLAYER_AREA_COUNT> kAreaRects{{
    {4, 4, 632, 340},
    {644, 4, 632, 340},
    {4, 376, 632, 340},
    {644, 376, 632, 340},
}};

}  // namespace

// The returned reference belongs to a component of context.root, so it is good only as long as
// that root. The hooks are moved into the manager.
TheSameGameManager& BuildTheSameGameScene(engine::SceneContext& context, TheSameGameHooks hooks) {
  engine::Node& root = context.root;
  engine::Node& back = root.AddChild("Background");
  back.fillParent = true;
  back.AddComponent<ui::Image>(palette::Night);

  TheSameGameObjects objects;
  // Holds an empty function until the manager exists. Each listener keeps a share of the holder
  // rather than a copy of the function, so filling it once at the end reaches them all.
  auto goBack = std::make_shared<std::function<void()>>();
  for (int i = 0; i < PLAYER_AREA_COUNT; ++i)
    objects.playerAreas[static_cast<size_t>(i)] =
        &PlayerArea::Create(root, i, kAreaRects[static_cast<size_t>(i)], [goBack] {
          if (*goBack) (*goBack)();
        });

  engine::Node& gauge = layout::Panel(root, "Timer", {32, 350, 1216, 20}, palette::Ink, false);
  engine::Node& fill = gauge.AddChild("filler");
  // Leaves a rim of 4 on every side: 4 + 1208 + 4 = 1216 wide and 4 + 12 + 4 = 20 high.
  fill.SetRect(4, 4, 1208, 12);
  fill.AddComponent<ui::Image>(palette::Gold);
  objects.timerFill = &fill;
  engine::Node& overtime = gauge.AddChild("Overtime");
  overtime.SetRect(0, 0, 1216, 20);
  // The text appears twice to stay clear of the pause button. Positions count from the gauge at x
  // 32, so the copies span 48 to 560 and 720 to 1232, with the button between them at 576 to 704.
  for (const float x : {16.0f, 688.0f})
    layout::AddText(
        overtime, "OvertimeText", {x, 2, 512, 16},
        ui::MultilingualText{"タイムアップ！ つぎに みつけた ひとで おわり", "Time's up! The next find ends it."}, 16,
        palette::Gold);
  overtime.SetActive(false);
  objects.overtime = &overtime;

  engine::Node& opening =
      layout::Panel(root, "startCountdownDirector", {440, 240, 400, 240}, palette::Paper, true, true);
  objects.openingText = &layout::AddText(opening, "startCountdownText", {16, 32, 368, 112}, "3", 64, palette::Sea);
  layout::AddText(opening, "startCountdownHint", {16, 152, 368, 64},
                  ui::MultilingualText{"みんなに おなじ キャラを さがせ！", "Find the one in every area!"}, 32);
  objects.opening = &opening;

  // On the timer's strip, between the areas, where no player's tap lands.
  auto pauseNow = std::make_shared<std::function<void()>>();
  // Fills the strip exactly: the upper areas end at 4 + 340 = 344 and the lower ones begin at 376.
  auto& pause =
      layout::Button(root, "PauseButton", {576, 344, 128, 32}, ui::MultilingualText{"ていし Esc", "Pause Esc"});
  pause.fontSize = 16;
  pause.shortcut = engine::Key::Escape;
  pause.AddListener([pauseNow] {
    if (*pauseNow) (*pauseNow)();
  });
  objects.pauseButton = &pause.node();

  engine::Node& cannot = root.AddChild("CannotStart");
  cannot.fillParent = true;
  layout::AddBackdrop(cannot, "CannotStartBackdrop");
  engine::Node& card = layout::Panel(cannot, "CannotStartCard", {240, 200, 800, 320}, palette::Paper, true, true);
  objects.cannotStartText = &layout::AddText(card, "CannotStartText", {32, 32, 736, 160}, "", 32);
  auto& toTitle = layout::Button(card, "CannotStartBackButton", {256, 216, 288, 72},
                                 ui::MultilingualText{"もどる", "Back"}, palette::Gold);
  toTitle.shortcut = engine::Key::Escape;
  toTitle.AddListener([goBack] {
    if (*goBack) (*goBack)();
  });
  cannot.SetActive(false);
  objects.cannotStart = &cannot;

  engine::Node& effects = root.AddChild("Effects");
  effects.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  objects.effects = &effects;

  engine::Node& paused = root.AddChild("Paused");
  paused.fillParent = true;
  layout::AddBackdrop(paused, "PausedBackdrop");
  engine::Node& pausedCard = layout::Panel(paused, "PausedCard", {320, 200, 640, 320}, palette::Paper, true, true);
  layout::AddText(pausedCard, "PausedText", {32, 32, 576, 128},
                  ui::MultilingualText{"ゲームを やめる？", "Leave this game?"}, 48);
  auto& stay = layout::Button(pausedCard, "PauseKeepPlayingButton", {32, 208, 320, 80},
                              ui::MultilingualText{"つづける", "Keep playing"}, palette::Gold);
  stay.shortcut = engine::Key::Escape;
  auto& leave =
      layout::Button(pausedCard, "PauseLeaveButton", {384, 208, 224, 80}, ui::MultilingualText{"やめる", "Leave"});
  leave.AddListener([goBack] {
    if (*goBack) (*goBack)();
  });
  paused.SetActive(false);
  objects.paused = &paused;

  // Every pointer in objects must be set before this line, as the manager receives them here.
  auto& manager = root.AddComponent<TheSameGameManager>(std::move(hooks), objects);
  *goBack = [&manager] { manager.GoToTheSameTitle(); };
  *pauseNow = [&manager] { manager.Pause(); };
  // Needs no holder, since the manager already exists.
  stay.AddListener([&manager] { manager.KeepPlaying(); });
  return manager;
}

}  // namespace doodle::samepicture
