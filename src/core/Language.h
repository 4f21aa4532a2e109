#pragma once

namespace doodle::core {

// Persisted as a number.
enum class LANGUAGE { Invalid = 0, JAPANESE = 1, ENGLISH = 2 };

}  // namespace doodle::core
