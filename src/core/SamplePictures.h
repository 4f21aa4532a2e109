#pragma once

#include <cstdint>
#include <span>

namespace doodle::core {

constexpr int kSamplePictureCount = 35;

// The PNG file of sample kind 0–34, embedded in the program: kinds 0–7 are 32 × 32, the rest 50 × 50.
// Throws std::out_of_range for any other kind.
std::span<const uint8_t> SamplePicturePng(int kind);

}  // namespace doodle::core
