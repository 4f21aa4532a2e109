#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Palette.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextValue.h"

// Building blocks of the shell's screens, so every screen shares one look.
namespace doodle::shell::art {

inline constexpr float kMargin = 32;

// A sample character's picture (kinds 0–34); null when it does not decode.
engine::PicturePtr SamplePicture(int kind);

engine::Node& AddPanel(engine::Node& parent, std::string name, engine::Rect rect, engine::Color fill,
                       bool outlined = true, bool blocksPointer = false);
engine::ui::Text& AddText(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue value,
                          int fontSize = 32, engine::Color color = engine::palette::Ink);
engine::ui::Button& AddButton(engine::Node& parent, std::string name, engine::Rect rect, engine::ui::TextValue label,
                              engine::Color fill = engine::palette::Paper);
// A whole-canvas panel that dims what is behind and takes every click.
engine::Node& AddBackdrop(engine::Node& parent, std::string name);
// Sky in palette steps, drifting clouds, hills and grass.
void AddSky(engine::Node& root);

}  // namespace doodle::shell::art
