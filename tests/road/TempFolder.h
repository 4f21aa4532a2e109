#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace doodle::road {

// The last reference to the online database may drop on one of its own workers, which then
// closes it on a thread of its own a moment after the store stopped; its WAL files vanish under
// a removal in progress. Try again for a short while rather than fail the test on that.
inline void RemoveTempFolder(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (!error) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace doodle::road
