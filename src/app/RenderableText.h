#pragma once

#include <string>
#include <string_view>

namespace doodle::app {

// What may reach the font: the display text (no C0 controls or DEL; player names can hold U+0008)
// and only valid UTF-8, since broken bytes would turn into odd glyphs.
std::string RenderableText(std::string_view text);

// The font is drawn only at multiples of 16 px; other sizes snap to the nearest of 16, 32, 48, 64.
int SnapFontSize(float size);

}  // namespace doodle::app
