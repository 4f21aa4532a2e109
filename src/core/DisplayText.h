#pragma once

#include <string>
#include <string_view>

namespace doodle::core {

// The text a renderer draws: C0 control characters and DEL are dropped, except '\n'.
// Names keep their control characters in storage (a syllable carries U+0008); only drawing drops them.
std::string DisplayText(std::string_view text);

}  // namespace doodle::core
