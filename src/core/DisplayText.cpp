#include "core/DisplayText.h"

namespace doodle::core {

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // UTF-8 continuation and lead bytes are all >= 0x80, so a byte test never splits a character.
    if ((u < 0x20 && c != '\n') || u == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace doodle::core
