#pragma once

#include <unistd.h>

#include <set>
#include <string>

namespace doodle::store {

// The lines a killed writer reported through a pipe before it died; a torn last line (no
// newline) was never reported, so it is left out.
inline std::set<std::string> ReadReportedLines(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  std::set<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.insert(text.substr(start, end - start));
  return lines;
}

}  // namespace doodle::store
