/*
 * Lays out the two screens where fighters are picked and registers their builders under the
 * shell's scene names. Each builder adds the scene changer and header first, then creates its
 * manager component and fills that component's public node references with the widgets it places.
 * The builders attach no click actions and choose no fighters; they only hand the references over.
 */
#include "battle/setup/SetupScenes.h"

#include <string>

#include "battle/setup/BattleLocalSelectManager.h"
#include "battle/setup/BattleRoyalCharaSelectManager.h"
#include "engine/Palette.h"
#include "engine/ui/Text.h"
#include "sceneutil/Layout.h"
#include "shell/CharactorSelectBox.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::battle {

namespace layout = sceneutil::layout;
namespace palette = engine::palette;
namespace ui = engine::ui;
using engine::Node;
using ui::MultilingualText;

namespace {

void BuildHeader(Node& root, MultilingualText title) {
  shell::art::AddSky(root);  // the title's sky, clouds and hills
  Node& text = layout::AddText(root, "Title", {224, 24, 832, 72}, std::move(title), 48, palette::White).node();
  text.GetComponent<ui::Text>()->shadow = true;
}

// Returns just a reference for the manager to keep; no click action is attached here.
engine::NodeRef BackButton(Node& root) {
  return layout::AddBackButton(root, "backButton", {32, 24, 160, 72}).node().Ref();
}

}  // namespace

void BuildBattleLocalSelectScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildHeader(root, MultilingualText{"ふたりで たいせん", "Local duel"});
  auto& m = root.AddChild("BattleLocalSelectManager").AddComponent<BattleLocalSelectManager>();
  m.backButton = BackButton(root);
  // The boxes mirror each other: the left one starts at 128 and the right one ends at 800 + 352 =
  // 1152, which is 128 short of a 1280 wide screen.
  m.leftBox = shell::CharactorSelectBox::Create(root, "leftBox", {128, 128, 352, 400}).node().Ref();
  m.rightBox = shell::CharactorSelectBox::Create(root, "rightBox", {800, 128, 352, 400}).node().Ref();
  Node& versus = layout::AddText(root, "Versus", {560, 280, 160, 96}, "VS", 64, palette::Gold).node();
  versus.GetComponent<ui::Text>()->shadow = true;
  // The button overlaps the hint placed below (440 to 840 inside 240 to 1040), so the two are
  // meant to be visible in turn. The empty braces take the place of the click action.
  Node& play =
      layout::AddButton(root, "playButton", {440, 584, 400, 96}, MultilingualText{"たたかう！", "Fight!"}, {}, 48)
          .node();
  play.GetComponent<ui::Button>()->fill = palette::Gold;
  play.GetComponent<ui::Button>()->shortcut = engine::Key::Return;  // shown only once the fighters are chosen
  m.playButton = play.Ref();
  m.playHint =
      layout::AddText(root, "playHint", {240, 600, 800, 64},
                      MultilingualText{"ふたりを えらぶと たたかえるよ", "Pick both fighters to start the duel"})
          .node()
          .Ref();
}

void BuildBattleRoyalCharaSelectScene(engine::SceneContext& context) {
  Node& root = context.root;
  shell::SceneChanger::AddTo(root);
  BuildHeader(root, MultilingualText{"バトルロイヤル", "Battle royale"});
  auto& m = root.AddChild("BattleRoyalCharaSelectManager").AddComponent<BattleRoyalCharaSelectManager>();
  m.backButton = BackButton(root);
  Node& play =
      layout::AddButton(root, "PlayButton", {1048, 24, 200, 72}, MultilingualText{"たたかう！", "Fight!"}, {}, 32)
          .node();
  play.GetComponent<ui::Button>()->fill = palette::Gold;
  play.GetComponent<ui::Button>()->shortcut = engine::Key::Return;  // shown only once the fighters are chosen
  m.PlayButton = play.Ref();
  // Overlaps the play button in the top right corner, so a change to one rectangle has to consider
  // the other.
  Node& hint = layout::AddText(root, "playHint", {880, 24, 384, 72},
                               MultilingualText{"3〜8にん えらんでね", "Pick 3 to 8 fighters"}, 32, palette::White)
                   .node();
  hint.GetComponent<ui::Text>()->shadow = true;  // on the dark band of the sky
  m.playHint = hint.Ref();
  // The manager receives this parent rather than a reference to each box. The size fits two rows
  // of four exactly: 3 * 288 + 272 = 1136 wide and 296 + 280 = 576 high.
  Node& slots = root.AddChild("charactorSelectboxesParent");
  slots.SetRect(72, 112, 1136, 576);
  for (int i = 0; i < BattleRoyalCharaSelectManager::kSlots; ++i) {
    // Positions are relative to the parent, with a gap of 16 between boxes. Slot 5 has column 1
    // and row 1, so it lands at (288, 296).
    const float x = (i % 4) * 288.0f;
    const float y = (i / 4) * 296.0f;
    shell::CharactorSelectBox::Create(slots, "Slot" + std::to_string(i), {x, y, 272, 280});
  }
  m.charactorSelectboxesParent = slots.Ref();
}

void RegisterSetupScenes(engine::SceneManager& scenes) {
  scenes.Register(std::string(shell::scene::BattleLocalSelect), BuildBattleLocalSelectScene);
  scenes.Register(std::string(shell::scene::BattleRoyalCharaSelect), BuildBattleRoyalCharaSelectScene);
}

}  // namespace doodle::battle
