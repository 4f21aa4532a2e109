#include "shell/ComingSoonScene.h"

#include <string>

#include "engine/Engine.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShellArt.h"

namespace doodle::shell {

namespace layout = sceneutil::layout;
namespace {

namespace palette = engine::palette;
namespace ui = engine::ui;
// A sample with a 50 × 50 picture, so 4× is exactly 200 px.
constexpr int kComingSoonSample = 20;

// Names not matched above the last line get the gauntlet title, so a new mode scene needs its own
// case here.
ui::MultilingualText ModeTitle(std::string_view name) {
  if (name == scene::CharaChoose) return {"キャラクター いちらん", "Characters"};
  if (name == scene::CharaDetail) return {"キャラクター くわしく", "Character details"};
  if (name == scene::Paint) return {"おえかき", "Drawing"};
  if (name == scene::BattleLocalSelect) return {"ローカル たいせん", "Local duel"};
  if (name == scene::BattleRoyalCharaSelect) return {"バトルロイヤル", "Battle royale"};
  if (name == scene::BattleStandBy) return {"たいせん まち", "Battle standby"};
  if (name == scene::Battle) return {"バトル", "Battle"};
  if (name == scene::BattleResult) return {"バトル けっか", "Battle result"};
  if (name == scene::BattleOnlineSelect || name == scene::BattleOnlineEntry)
    return {"オンライン たいせん", "Online duel"};
  if (name == scene::StrategyBattleSelect || name == scene::StrategyBattle || name == scene::StrategyBattleEnd)
    return {"ストラテジー バトル", "Strategy battle"};
  if (name == scene::TheSameTitle || name == scene::TheSameGame) return {"おなじ絵さがし", "Same-picture battle"};
  return {"かちぬき ストラテジー", "Strategy gauntlet"};
}

void Build(engine::SceneContext& context, std::string name) {
  engine::Node& root = context.root;
  SceneChanger::AddTo(root);
  art::AddSky(root);
  engine::Node& card =
      layout::AddPanel(root, "ComingSoonPanel", {240, 120, 800, 400}, palette::Paper, {.blocksPointers = true});
  layout::AddText(card, "ComingSoonTitle", {32, 24, 736, 64}, ModeTitle(name), 48, palette::Sea);
  // A drawing, not a tile: a square with a mark on it read as one more button.
  engine::Node& frame = layout::AddPanel(card, "ComingSoonArt", {32, 112, 224, 224}, palette::White);
  auto& art = layout::AddImage(frame, "ComingSoonPicture", {12, 12, 200, 200});
  // The local variable art does not hide the namespace here, because a name before :: is looked up
  // only among namespaces and types.
  art.picture = art::SamplePicture(kComingSoonSample);
  layout::AddText(card, "ComingSoonText", {288, 112, 480, 160},
                  ui::MultilingualText{"このモードは じゅんびちゅう！ もうすこし まってね。",
                                       "This mode is coming soon! Check back after the next update."},
                  32);
  // The listener outlives this call, so it keeps a pointer to the engine and not a reference to
  // the context.
  engine::Engine* owner = &context.engine;
  auto& back =
      layout::AddButton(card, "BackButton", {480, 296, 288, 72}, ui::MultilingualText{"タイトルへ", "Back to title"});
  back.fill = palette::Gold;
  back.shortcut = engine::Key::Escape;
  back.AddListener([owner] { SceneChanger::Of(*owner).GoToTitle(); });
}

}  // namespace

void ComingSoonScene::Register(engine::SceneManager& scenes, std::string_view name) {
  // The name is copied into the builder because the view's characters may be gone by the time the
  // scene is loaded.
  scenes.RegisterPlaceholder(std::string(name),
                             [name = std::string(name)](engine::SceneContext& c) { Build(c, name); });
}

// Call this after the real scenes are registered, since names already taken are skipped.
void ComingSoonScene::RegisterMissing(engine::SceneManager& scenes) {
  for (std::string_view name : scene::kModeScenes)
    if (!scenes.IsRegistered(name)) Register(scenes, name);
}

}  // namespace doodle::shell
