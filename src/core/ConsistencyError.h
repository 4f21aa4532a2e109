#pragma once

#include <stdexcept>
#include <string>

namespace doodle::core {

// A value that valid records cannot produce: the current action ends and the error is logged.
class ConsistencyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A record's picture that does not decode, met where no Result can carry it (a lazy Init).
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace doodle::core
