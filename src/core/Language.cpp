/*
 * Turns a language into its enumerator's name, or "?" for a number outside the enumeration.
 */
#include "core/Language.h"

namespace doodle::core {

std::string_view ToString(LANGUAGE language) {
  switch (language) {
    case LANGUAGE::Invalid: return "Invalid";
    case LANGUAGE::JAPANESE: return "JAPANESE";
    case LANGUAGE::ENGLISH: return "ENGLISH";
  }
  return "?";
}

}  // namespace doodle::core
