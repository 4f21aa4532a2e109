#pragma once

#include <string>
#include <string_view>

namespace doodle::platform {

// A random GUID: 36 lower-case characters, 8-4-4-4-12 hexadecimal digits.
std::string NewGuid();
// Whether text has exactly that form (ids from outside are checked before they reach a path).
bool IsGuid(std::string_view text);

}  // namespace doodle::platform
