/*
 * Builds the node tree of the team screen and registers it under its scene name. The builder
 * creates the manager component first, then lays out the pickers, options and buttons and stores a
 * reference to each node the manager drives. It sets positions, sizes and fixed texts only; the
 * manager's Start later fills the dropdowns, labels the toggle and attaches the click handlers.
 * Start reads those references, so they must all be set before it runs.
 */
#include "strategy/scene/select/StrategyBattleSelectScene.h"

#include <string>

#include "engine/Palette.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/ShellArt.h"
#include "strategy/StrategyButton.h"
#include "strategy/scene/StrategyPlayerPanel.h"
#include "strategy/scene/select/PlayerUI.h"
#include "strategy/scene/select/StrategyBattleSelectManager.h"

namespace doodle::strategy {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;

namespace {

// Both pickers, the side names, the options row and the key lines are placed from these three
// values, so a change here moves them together.
constexpr float kPickerTop = 84;
constexpr float kPickerWidth = 604;
constexpr float kPickerHeight = 420;

// The battle's own keys, so two people can learn them before the fight.
ui::MultilingualText KeysOf(Side side) {
  // The labels become std::string so that they can be joined with +. Only the first and last card
  // keys are named, as the ends of a range.
  auto key = [side](StrategyButton b) { return std::string(StrategyPlayerPanel::KeyLabel(side, b)); };
  const std::string cards = key(StrategyButton::Card1) + "〜" + key(StrategyButton::Card5);
  const std::string who = side == Side::Left ? "1P" : "2P";
  return {who + " キー: " + cards + " しょうかん  " + key(StrategyButton::LevelUp) + " レベル  " +
              key(StrategyButton::BossSortie) + " ボス  " + key(StrategyButton::BossHissatsu) + " ひっさつ",
          who + " keys: " + cards + " summon  " + key(StrategyButton::LevelUp) + " level  " +
              key(StrategyButton::BossSortie) + " boss  " + key(StrategyButton::BossHissatsu) + " special"};
}

// Returns the text so that a caller can go on to its node, as the hint does.
ui::Text& ShadowText(Node& parent, std::string name, engine::Rect rect, ui::TextValue value, int size,
                     engine::Color color = palette::White) {
  ui::Text& text = layout::AddText(parent, std::move(name), rect, std::move(value), size, color);
  text.shadow = true;
  return text;
}

}  // namespace

void BuildStrategyBattleSelectScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  shell::art::AddSky(root);
  auto& m = root.AddChild("StrategyBattleSelectManager").AddComponent<StrategyBattleSelectManager>();

  m.BackButton = layout::AddBackButton(root, "BackButton", {24, 12, 160, 64}).node().Ref();
  ShadowText(root, "Title", {200, 12, 480, 64}, layout::Both("ストラテジー バトル", "Strategy battle"), 48);

  Node& left = PlayerUI::Create(root, "PlayerLeftUI", {24, kPickerTop, kPickerWidth, kPickerHeight}).node();
  // Mirrors the left margin: on a canvas 1280 wide the left picker covers 24 to 628 and this one
  // 652 to 1256, a gap of 24.
  Node& right = PlayerUI::Create(root, "PlayerRightUI",
                                 {engine::kCanvasWidth - 24 - kPickerWidth, kPickerTop, kPickerWidth, kPickerHeight})
                    .node();
  m.PlayerLeftUI = left.Ref();
  m.PlayerRightUI = right.Ref();
  // Each side's name between its draw button and its page buttons.
  const float labelY = kPickerTop + PlayerUI::ControlsTop();
  ShadowText(root, "Player1Label", {24 + 248, labelY, 112, 48}, "1P", 48, palette::Fire);
  ShadowText(root, "Player2Label", {engine::kCanvasWidth - 24 - kPickerWidth + 248, labelY, 112, 48}, "2P", 48,
             palette::Sea);

  // Who plays 2P; two people by default.
  auto& cpu = layout::AddButton(root, "CpuToggle", {804, 12, 248, 64}, "", {}, 16);
  m.CpuToggle = cpu.node().Ref();
  Node& strength = layout::AddNode(root, "CpuStrengthDropdown", {1060, 20, 196, 48});
  strength.AddComponent<ui::Dropdown>().fontSize = 16;
  m.CpuStrengthDropdown = strength.Ref();

  // The options right under the pickers, so the sturdiness list opens within the screen; the
  // keys below them.
  const float optionsY = kPickerTop + kPickerHeight + 8;
  // Leaves room for the battle button, the tallest item in the row: it runs from 508 to 608, and
  // the keys start at 616.
  const float keysY = optionsY + 104;
  ShadowText(root, "KeysLeft", {24, keysY, kPickerWidth, 28}, KeysOf(Side::Left), 16);
  ShadowText(root, "KeysRight", {engine::kCanvasWidth - 24 - kPickerWidth, keysY, kPickerWidth, 28},
             KeysOf(Side::Right), 16);

  // The time is shown as fixed text built from the same constant that GoToBattle passes on, so the
  // two cannot drift apart.
  Node& time = layout::AddPanel(root, "TimeLimitInputArea", {24, optionsY, 280, 60});
  layout::AddText(time, "TimeLimitText", {8, 6, 264, 48},
                  layout::Both("じかん " + std::to_string(StrategyBattleSelectManager::timeLimit) + "びょう",
                               "Time " + std::to_string(StrategyBattleSelectManager::timeLimit) + " s"),
                  32);
  m.TimeLimitInputArea = time.Ref();
  Node& castle = layout::AddPanel(root, "CastleLifeDropDownArea", {320, optionsY, 440, 60});
  layout::AddText(castle, "CastleLifeLabel", {8, 6, 184, 48}, layout::Both("おしろ", "Castles"), 32);
  // A child of the castle panel, with its position counted from the panel's corner: 200 + 232
  // stays within the panel's 440.
  Node& dropdown = layout::AddNode(castle, "CastleLifeDropdown", {200, 8, 232, 44});
  dropdown.AddComponent<ui::Dropdown>().fontSize = 32;
  m.CastleLifeDropDownArea = castle.Ref();
  m.CastleLifeDropdown = dropdown.Ref();

  auto& battle = layout::AddButton(root, "BattleButton", {900, optionsY - 4, 356, 100},
                                   layout::Both("たたかう！", "Battle!"), {}, 48);
  battle.fill = palette::Gold;
  battle.preferFocus = true;
  m.BattleButton = battle.node().Ref();
  // Lies across the same row as the time and castle panels. Refresh shows either the hint or those
  // panels, so they do not overlap.
  m.Hint = ShadowText(root, "Hint", {24, optionsY + 8, engine::kCanvasWidth - 48, 48},
                      layout::Both("ふたりとも ボスと メンバー5にんを えらんでね",
                                   "Both players: pick a boss and five members"),
                      32)
               .node()
               .Ref();
}

void RegisterStrategyBattleSelectScene(engine::SceneManager& scenes) {
  scenes.Register(std::string(kStrategyBattleSelectSceneName), BuildStrategyBattleSelectScene);
}

}  // namespace doodle::strategy
