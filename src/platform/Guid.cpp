/*
 * Makes random GUIDs with libuuid and checks the text form of GUIDs.
 */
#include "platform/Guid.h"

#include <uuid/uuid.h>

namespace doodle::platform {

std::string NewGuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // Room for 36 characters and the terminating NUL that libuuid writes.
  char text[37];
  uuid_unparse_lower(uuid, text);
  return std::string(text, 36);
}

// Checks the form alone, not the version digits; upper-case hexadecimal fails.
bool IsGuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace doodle::platform
