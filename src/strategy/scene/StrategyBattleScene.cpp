/*
 * Builds the node tree of one battle and connects it to the manager that runs it. The setup is
 * checked first: one that cannot be fought gets an error card and a null result. Otherwise the
 * backdrop and layers come first, then the presenter, the battle that reports to it and the
 * manager that owns both, and last the widgets that show the battle's two sides. Presses travel
 * from the buttons through small lambdas into the manager, and the manager reaches the widgets
 * through the struct handed over at the end.
 */
#include "strategy/scene/StrategyBattleScene.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "shell/ShellArt.h"
#include "strategy/scene/StrategyArt.h"
#include "strategy/scene/StrategyFieldView.h"
#include "strategy/scene/StrategyLayout.h"
#include "strategy/scene/StrategyPlayerPanel.h"

namespace doodle::strategy {

namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
namespace ui_layout = sceneutil::layout;
using engine::Node;
using engine::Rect;

Node& AddImage(Node& parent, const char* name, Rect rect, engine::Color color) {
  return ui_layout::AddImage(parent, name, rect, color).node();
}

ui::Text& AddText(Node& parent, const char* name, Rect rect, ui::TextValue value, int size, engine::Color color,
                  bool shadow = true) {
  ui::Text& text = ui_layout::AddText(parent, name, rect, std::move(value), size, color);
  text.shadow = shadow;
  return text;
}

ui::Button& AddButton(Node& parent, const char* name, Rect rect, ui::TextValue label, engine::Color fill) {
  ui::Button& button = ui_layout::AddButton(parent, name, rect, std::move(label));
  button.fill = fill;
  return button;
}

void BuildSky(Node& root) { shell::art::AddSky(root); }

// Three stacked strips: the earth fills everything below y = 468, then 8 px of grass and a 4 px
// darker edge are added after it so that they cover its top.
void BuildGround(Node& field) {
  const float top = layout::kGroundY;
  AddImage(field, "Ground", {0, top, engine::kCanvasWidth, engine::kCanvasHeight - top}, palette::Earth);
  AddImage(field, "GroundGrass", {0, top, engine::kCanvasWidth, 8}, palette::Grass);
  AddImage(field, "GroundEdge", {0, top + 8, engine::kCanvasWidth, 4}, palette::Forest);
}

// Only the x of the centre is used. The height is fixed from the ground instead: the top is 468 -
// 248 - 16 = 204 and the height 264, so the foot stands exactly on y = 468.
void BuildCastle(Node& field, Side side) {
  const float x = side == Side::Left ? -field::kCastleX : field::kCastleX;
  const engine::Vec2 centre = layout::ToCanvas(x, field::kCastleHalfHeight);
  // 31 × 62 at 4×.
  Node& node = field.AddChild(side == Side::Left ? "CastleLeft" : "CastleRight");
  node.SetRect(centre.x - 62, layout::kGroundY - 248 - 4 * 4, 124, 248 + 16);
  node.AddComponent<ui::Image>(StrategyArt::Castle(side));
}

// Stands in for the whole scene, so it lays its own sky. The listener is called as it is, which is
// why the caller must pass a callable function.
void BuildError(Node& root, const std::string& message, std::function<void()> leave) {
  BuildSky(root);
  Node& panel = root.AddChild("StrategyBattleError");
  panel.SetRect(240, 160, 800, 400);
  panel.AddComponent<ui::Panel>(palette::Paper);
  AddText(panel, "StrategyBattleErrorTitle", {32, 32, 736, 48},
          ui::MultilingualText{"このバトルは はじめられません", "This battle cannot start"}, 32, palette::Fire, false);
  AddText(panel, "StrategyBattleErrorText", {32, 96, 736, 176}, message, 16, palette::Ink, false);
  ui::Button& back =
      AddButton(panel, "BackButton", {480, 304, 288, 64}, ui::MultilingualText{"もどる", "Back"}, palette::Gold);
  back.shortcut = engine::Key::Escape;
  back.AddListener(std::move(leave));
}

// Fills the timer and speed entries of `widgets`; the caller must pass that struct on afterwards.
// The two time texts share one rectangle, a dark one and a red one, and both start empty.
ui::Button& BuildTopCentre(Node& root, StrategyBattleManager& manager, StrategyBattleManager::Widgets& widgets) {
  Node& timer = root.AddChild("Timer");
  timer.SetRect(560, 8, 160, 88);
  timer.AddComponent<ui::Panel>(palette::Paper).raycastTarget = false;
  AddText(timer, "TimerLabel", {0, 4, 160, 24}, ui::MultilingualText{"のこり", "Time"}, 16, palette::Stone, false);
  widgets.remainTimeSecondText = &AddText(timer, "RemainTimeSecondText", {0, 28, 160, 56}, "", 48, palette::Ink, false);
  widgets.remainTimeSecondTextRed =
      &AddText(timer, "RemainTimeSecondTextRed", {0, 28, 160, 56}, "", 48, palette::Fire, false);

  ui::Button& speed = AddButton(root, "SpeedButton", {560, 104, 76, 48}, "×1", palette::Paper);
  speed.AddListener([&manager] { manager.CycleSpeed(); });
  widgets.speedButton = &speed;
  ui::Button& pause = AddButton(root, "PauseButton", {644, 104, 76, 48}, "II", palette::Paper);
  pause.shortcut = engine::Key::Escape;
  pause.AddListener([&manager] { manager.Pause(); });
  AddText(pause.node(), "KeyLabel", {4, 2, 40, 16}, "Esc", 16, palette::Stone, false).align = ui::TextAlign::Left;
  return pause;
}

// The dimming panel fills its parent and the card sits on it. `gauntlet` only decides whether the
// warning under the leave button is added.
Node& BuildPausePanel(Node& root, StrategyBattleManager& manager, bool gauntlet) {
  Node& pause = root.AddChild("PausePanel");
  pause.fillParent = true;
  pause.AddComponent<ui::Panel>(palette::WithAlpha(palette::Ink, 0.6f)).outlined = false;
  Node& card = pause.AddChild("PauseCard");
  card.SetRect(400, 164, 480, 352);
  card.AddComponent<ui::Panel>(palette::Paper);
  AddText(card, "PauseTitle", {32, 32, 416, 64}, ui::MultilingualText{"ポーズ", "Paused"}, 48, palette::Sea, false);
  ui::Button& resume =
      AddButton(card, "ResumeButton", {64, 120, 352, 72}, ui::MultilingualText{"つづける", "Resume"}, palette::Gold);
  // The same key as the pause button, so one key serves for both ways.
  resume.shortcut = engine::Key::Escape;
  resume.AddListener([&manager] { manager.Resume(); });
  ui::Button& leave = AddButton(card, "LeaveButton", {64, 208, 352, 72},
                                ui::MultilingualText{"バトルを やめる", "Leave the battle"}, palette::Paper);
  leave.AddListener([&manager] { manager.Leave(); });
  // A gauntlet run does not survive leaving: say so before the press, not on the result screen.
  if (gauntlet)
    AddText(card, "LeaveNote", {16, 288, 448, 48},
            ui::MultilingualText{"やめると この かちぬきは おわり。スコアは きろくされないよ",
                                 "Leaving ends this run, and its score is not counted."},
            16, palette::Fire, false);
  // Starts hidden because the manager starts with paused_ false.
  pause.SetActive(false);
  return pause;
}

}  // namespace

StrategyBattleManager* BuildStrategyBattleScene(engine::SceneContext& context, StrategySceneSetup setup) {
  Node& root = context.root;
  // Checked before the battle is constructed, so a bad definition never reaches its constructor
  // and no manager exists on this path.
  if (Status s = StrategyBattle::CheckDef(setup.def); !s) {
    engine::Log::Error("strategy battle: " + s.message());
    // An empty `leave` is replaced by a function that does nothing, since calling an empty
    // std::function throws.
    BuildError(
        root, s.message(), setup.leave ? setup.leave : [] {});
    return nullptr;
  }
  BuildSky(root);
  Node& field = root.AddChild("Field");
  field.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  BuildGround(field);
  BuildCastle(field, Side::Left);
  BuildCastle(field, Side::Right);
  // Sibling order is drawing order. Units follow the ground and castles, popups follow the units,
  // then come the controls and the banners; the pause panel is added to the root last and so
  // covers them all.
  Node& units = field.AddChild("Units");
  units.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  Node& popups = field.AddChild("Popups");
  popups.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  Node& hud = root.AddChild("Hud");
  hud.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);
  Node& banners = root.AddChild("Banners");
  banners.SetRect(0, 0, engine::kCanvasWidth, engine::kCanvasHeight);

  StrategyScenePresenter::Def presenterDef;
  presenterDef.popupLayer = &popups;
  presenterDef.bannerLayer = &banners;
  presenterDef.audio = &context.engine.audio();
  presenterDef.japanese = context.engine.IsJapanese();
  auto presenter = std::make_unique<StrategyScenePresenter>(presenterDef);
  // Must be set before the next line, because the battle is constructed from this definition.
  setup.def.language = presenterDef.japanese ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH;
  auto battle = std::make_unique<StrategyBattle>(setup.def, *presenter);
  // Taken before the unique_ptr is moved. The move hands over the pointer and leaves the battle
  // where it is in memory, so this reference stays good for the panels below.
  StrategyBattle& rules = *battle;

  Node& controller = root.AddChild("StrategyBattleManager");
  auto& manager = controller.AddComponent<StrategyBattleManager>();
  // From here the manager owns both objects and `setup` is spent. It declares presenter_ before
  // battle_, so the battle is destroyed first, while the presenter it was given still exists.
  manager.Init(std::move(setup), std::move(battle), std::move(presenter));

  StrategyBattleManager::Widgets widgets;
  widgets.field = &field.AddComponent<StrategyFieldView>();
  widgets.field->Bind(rules, units);
  StrategyBattleManager* owner = &manager;
  // Each panel gets its own player first and the rival second; the rival is needed to compare the
  // morale of the two. The lambda copies the pointer `owner`, as it outlives this function.
  widgets.left = &StrategyPlayerPanel::Create(hud, Side::Left, rules.Left(), rules.Right(),
                                              [owner](StrategyButton b) { owner->PersonPress(Side::Left, b); });
  widgets.right = &StrategyPlayerPanel::Create(hud, Side::Right, rules.Right(), rules.Left(),
                                               [owner](StrategyButton b) { owner->PersonPress(Side::Right, b); });
  BuildTopCentre(hud, manager, widgets);
  // The left side being played by the CPU is what marks a gauntlet battle here.
  widgets.pausePanel = &BuildPausePanel(root, manager, rules.Def().cpuLeft);
  // Comes last because the manager stores a copy: a pointer filled in later would not reach it.
  manager.SetWidgets(widgets);
  return &manager;
}

// The source is called inside the builder, so the setup is read each time the scene is built and
// not at registration. The returned manager is dropped here; the scene's tree holds it.
void RegisterStrategyBattleScene(engine::SceneManager& scenes, StrategySceneSource source) {
  scenes.Register(std::string(kStrategyBattleSceneName), [source = std::move(source)](engine::SceneContext& context) {
    BuildStrategyBattleScene(context, source(context.engine));
  });
}

}  // namespace doodle::strategy
