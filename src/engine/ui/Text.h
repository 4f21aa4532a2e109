#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Palette.h"
#include "engine/ui/TextValue.h"

namespace doodle::engine::ui {

enum class TextAlign { Left, Center, Right };

// A label. Font sizes are multiples of 16 (16, 32, 48, 64); the renderer wraps at the node's
// width when wrap is on and steps the size down until the text fits when shrinkToFit is on.
class Text : public Behaviour {
 public:
  Text() = default;
  explicit Text(TextValue value, int fontSize = 32) : value(std::move(value)), fontSize(fontSize) {}

  TextValue value;
  int fontSize = 32;
  Color color = palette::Ink;
  TextAlign align = TextAlign::Center;
  bool wrap = true;
  bool shrinkToFit = true;
  bool shadow = false;

  void SetText(TextValue text) { value = std::move(text); }
  // The text in the current display language.
  std::string_view DisplayText() const;

  static int ClampFontSize(int size);
};

}  // namespace doodle::engine::ui
