#pragma once

#include <string_view>

namespace doodle::core {

// Persisted as a number.
enum class LANGUAGE { Invalid = 0, JAPANESE = 1, ENGLISH = 2 };

std::string_view ToString(LANGUAGE language);

}  // namespace doodle::core
