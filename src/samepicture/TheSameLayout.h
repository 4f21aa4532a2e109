#pragma once

#include <string>
#include <utility>

#include "sceneutil/Layout.h"

// The shared builders in the shape the same-picture screens use them: a panel's look by two
// flags, a button with its fill.
namespace doodle::samepicture::layout {

inline engine::Node& Panel(engine::Node& parent, std::string name, engine::Rect rect, engine::Color fill,
                           bool outlined = true, bool blocksPointer = false) {
  return sceneutil::layout::AddPanel(parent, std::move(name), rect, fill,
                                     sceneutil::layout::PanelLook{outlined, outlined, blocksPointer});
}

inline engine::ui::Button& Button(engine::Node& parent, std::string name, engine::Rect rect,
                                  engine::ui::TextValue label, engine::Color fill = engine::palette::Paper) {
  auto& button = sceneutil::layout::AddButton(parent, std::move(name), rect, std::move(label));
  button.fill = fill;
  return button;
}

using sceneutil::layout::AddBackdrop;
using sceneutil::layout::AddText;

}  // namespace doodle::samepicture::layout
