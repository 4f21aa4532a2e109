/*
 * Picks a label's text for the display language on each read, and snaps font sizes to the
 * supported steps.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/Engine.h"

namespace doodle::engine::ui {

std::string_view Text::DisplayText() const { return value.Resolve(engine().IsJapanese()); }

// Integer division rounds to the nearest multiple of 16, halves upward: 23 gives 16, 24 gives 32,
// and 100 is cut to 64.
int Text::ClampFontSize(int size) { return std::clamp((size + 8) / 16 * 16, 16, 64); }

}  // namespace doodle::engine::ui
