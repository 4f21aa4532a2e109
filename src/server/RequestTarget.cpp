/*
 * Splits a request target into checked path segments and decoded query parameters. Parse handles
 * the part before the first '?' segment by segment without decoding it, then decodes each name and
 * value of the query. The first broken rule ends parsing with an error, so a caller does not get a
 * half-filled result.
 */
#include "server/RequestTarget.h"

namespace doodle::server {

namespace {

bool IsSegmentChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '.';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must be present: "%41" has its last one at i + 2 = 2, inside its size of 3,
      // while "%4" is refused.
      if (i + 2 >= text.size()) return Error{"a % escape is cut short"};
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return Error{"a % escape is not hexadecimal"};
      const char decoded = static_cast<char>(hi * 16 + lo);
      // Checked after decoding, so %00 or %0A cannot bring in a control character that is refused
      // when sent raw.
      if (static_cast<unsigned char>(decoded) < 0x20 || decoded == 0x7f) return Error{"a control character"};
      out.push_back(decoded);
      i += 2;
    } else if (c == '+') {
      out.push_back(' ');
    } else if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      return Error{"a character that must be escaped"};
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

Result<RequestTarget> RequestTarget::Parse(std::string_view target) {
  if (target.size() > kMaxTargetBytes)
    return Error{"the request target is over " + std::to_string(kMaxTargetBytes) + " bytes"};
  if (target.empty() || target[0] != '/') return Error{"the request target does not start with /"};
  RequestTarget parsed;
  const size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  size_t start = 1;
  // The bound is inclusive so that a trailing slash gets its own pass: "/a/" has size 3, and after
  // "a" start is 3. "/" ends the same way with no segments, while "/a//b" meets an empty segment
  // before the end and fails.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty()) {
      if (end == path.size() && start == path.size()) break;  // a trailing slash
      return Error{"the path has an empty segment"};
    }
    if (segment == "." || segment == "..") return Error{"the path has a dot segment"};
    // '%' is not a segment character, so an escaped slash or dot in the path is refused, not
    // decoded.
    for (char c : segment)
      if (!IsSegmentChar(c)) return Error{"the path has a character outside letters, digits, '-', '_' and '.'"};
    if (parsed.segments.size() == kMaxSegments) return Error{"the path has too many segments"};
    parsed.segments.emplace_back(segment);
    start = end + 1;
  }
  if (question == std::string_view::npos) return parsed;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Stray separators as in "a=1&&b=2" are skipped and do not count as parameters.
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    auto name = Decode(pair.substr(0, eq));
    // A name without '=' gets an empty value, the same as "name=".
    auto value = Decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value)
      return Error{"a query parameter is badly escaped: " + (name ? value.message() : name.message())};
    if (name->size() > kMaxParameterBytes || value->size() > kMaxParameterBytes)
      return Error{"a query parameter is over " + std::to_string(kMaxParameterBytes) + " bytes"};
    if (parsed.parameters.size() == kMaxParameters) return Error{"too many query parameters"};
    // Names are compared after decoding, so "a=1&%61=2" counts as a repeat.
    if (!parsed.parameters.emplace(std::move(*name), std::move(*value)).second)
      return Error{"a query parameter is given twice"};
  }
  return parsed;
}

// The returned view points into parameters, so it is valid only while this target lives and the
// entry is unchanged.
std::optional<std::string_view> RequestTarget::Parameter(std::string_view name) const {
  auto it = parameters.find(name);
  if (it == parameters.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace doodle::server
