#pragma once

#include <functional>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Palette.h"
#include "engine/Result.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "strategy/online/GauntletRun.h"

namespace doodle::strategy::online {

// Headings on the gauntlet's paper panels: the mode's pink is too pale to read on paper.
inline constexpr engine::Color kHeading = engine::palette::Grape;

// What the gauntlet's screens share: the profile's run, their direct scene loads, their one-shot
// buttons and the world ranking.
class GauntletScreens {
 public:
  // The five screens under their scene names.
  static void Register(engine::SceneManager& scenes);

  // The profile's run, saved with the profile. Made per use: it borrows the profile's record.
  static Result<GauntletRun> ProfileRun(engine::Engine& engine);
  // The gauntlet's own screens load directly, without the loading overlay.
  static void Load(engine::Engine& engine, std::string_view scene);
  static void LoadFor(engine::Engine& engine, GauntletScreen screen);
  // A press runs `action` once: the button stops being pressable on the first press.
  static void OneShot(engine::ui::Button& button, std::function<void()> action);
  // Posts the unsent best score and opens the board. The button is not pressable while it loads;
  // after an error it reads "error" and may be pressed again.
  static void PostRanking(engine::Engine& engine, engine::ui::Button& button);
};

}  // namespace doodle::strategy::online
