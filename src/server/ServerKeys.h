#pragma once

#include <string>
#include <string_view>

namespace doodle::server {

// The server's own keys beside the game's tree: "{prefix}server:{kind}:{tag}{rest}", the tag in
// braces. A device's nonces, bucket and key share the device id as their tag and a character's
// owner, likers and reporters share its id (as its records do), so what one request touches
// together sits on one cluster slot.
inline std::string ServerKey(std::string_view prefix, std::string_view kind, std::string_view tag,
                             std::string_view rest = {}) {
  std::string key;
  key.reserve(prefix.size() + kind.size() + tag.size() + rest.size() + 12);
  key.append(prefix).append("server:").append(kind).append(":{").append(tag).append("}").append(rest);
  return key;
}

}  // namespace doodle::server
