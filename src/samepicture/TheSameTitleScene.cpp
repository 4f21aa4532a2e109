/*
 * Lays out a title screen under the scene's root, from the sky and header at the back down to a
 * bottom row of three buttons. While it builds, it gathers pointers to the widgets that matter
 * later in one struct. At the end it hands that struct and the caller's hooks to a manager
 * component on the same root. Nothing here reacts to clicks or changes a text after the build.
 */
#include "engine/Palette.h"
#include "samepicture/TheSameLayout.h"
#include "samepicture/TheSameScenes.h"
#include "shell/ShellArt.h"

namespace doodle::samepicture {

namespace palette = engine::palette;
namespace ui = engine::ui;
namespace art = shell::art;

TheSameTitleManager& BuildTheSameTitleScene(engine::SceneContext& context, TheSameTitleHooks hooks) {
  engine::Node& root = context.root;
  art::AddSky(root);
  // Holds raw pointers into the tree under `root`; they are good only as long as those widgets
  // exist.
  TheSameTitleObjects o;

  engine::Node& header = layout::Panel(root, "TheSameTitleWindow", {320, 24, 640, 88}, palette::Paper);
  layout::AddText(header, "TheSameTitleName", {16, 12, 608, 64},
                  ui::MultilingualText{"おなじ絵さがし", "Same-picture battle"}, 64, palette::Sea);
  o.backButton = &layout::Button(root, "backButton", {32, 32, 192, 72}, ui::MultilingualText{"もどる", "Back"});
  o.backButton->shortcut = engine::Key::Escape;

  engine::Node& about = layout::Panel(root, "TheSameAbout", {160, 128, 960, 96}, palette::Paper);
  layout::AddText(
      about, "TheSameAboutText", {16, 8, 928, 80},
      ui::MultilingualText{"4にんで あそぶよ。どの エリアにも いる キャラを いちばん はやく おした ひとが ゲット！",
                           "Four players, one screen: the character in every area goes to whoever hits it first!"},
      32);

  engine::Node& split = layout::Panel(root, "TheSameSplit", {160, 240, 960, 224}, palette::Paper);
  // Builds one half of the split panel and hands its two live widgets back through `count` and
  // `up`. The count (288 wide), a gap of 16 and the button (112) add up to the label's 416.
  auto column = [&](float x, const std::string& name, ui::MultilingualText label, ui::Text** count, ui::Button** up) {
    layout::AddText(split, name + "Label", {x, 16, 416, 48}, std::move(label), 32, palette::Earth);
    *count = &layout::AddText(split, name + "CountText", {x, 72, 288, 80}, "0", 64);
    *up = &layout::Button(split, name + "UpButton", {x + 304, 76, 112, 72}, "+1", palette::Sky);
  };
  // The columns span 32 to 448 and 512 to 928, which leaves a margin of 32 on both sides of the
  // 960-wide panel.
  column(32, "localChara", {"じぶんの キャラ", "Your characters"}, &o.localCharaCountText, &o.localCharaUpButton);
  column(512, "onlineChara", {"オンライン キャラ", "Online characters"}, &o.onlineCharaCountText,
         &o.onlineCharaUpButton);
  o.storedOnlineText = &layout::AddText(split, "storedOnlineText", {32, 168, 896, 40}, "", 32, palette::Stone);

  // On paper: over the sky and the hills the coloured lines were hard to read.
  engine::Node& notes = layout::Panel(root, "TheSameNotes", {160, 472, 960, 104}, palette::Paper);
  o.hintText = &layout::AddText(notes, "hintText", {16, 4, 928, 48}, "", 32, palette::Fire);
  o.messageText = &layout::AddText(notes, "messageText", {16, 52, 928, 48}, "", 32, palette::Forest);

  o.drawButton = &layout::Button(root, "drawButton", {160, 584, 256, 96}, ui::MultilingualText{"かく", "Draw"});
  o.watchVideoButton =
      &layout::Button(root, "watchVideoButton", {448, 584, 416, 96},
                      ui::MultilingualText{"どうがを みて あつめる", "Watch a video to fetch"}, palette::Rose);
  o.playButton =
      &layout::Button(root, "playButton", {896, 584, 224, 96}, ui::MultilingualText{"あそぶ", "Play"}, palette::Gold);
  o.playButton->fontSize = 48;
  o.playButton->shortcut = engine::Key::Return;

  // Comes last because the manager receives the struct as filled so far; a widget added below this
  // line would not be in it.
  return root.AddComponent<TheSameTitleManager>(std::move(hooks), o);
}

}  // namespace doodle::samepicture
