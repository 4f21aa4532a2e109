#pragma once

#include <string_view>

namespace doodle::engine {

// Sound for scenes. The game window plays a chiptune synth; headless runs use SilentAudioService.
// Unknown names are ignored (a missing sound never stops a scene).
class AudioService {
 public:
  virtual ~AudioService() = default;

  // Short effects: "click", "hit", "special", "coin", "victory", "scissor", "atari", "miss", "countdown".
  virtual void PlaySe(std::string_view name) = 0;
  // Looping music: "title", "battle", "strategy", "samepicture". Replaces the current loop.
  virtual void PlayMusic(std::string_view name) = 0;
  virtual void StopMusic() = 0;
  // Playback speed and pitch together; 1 is normal. Clamped to 0.25..4.
  virtual void SetPitch(float pitch) = 0;
};

class SilentAudioService final : public AudioService {
 public:
  void PlaySe(std::string_view) override {}
  void PlayMusic(std::string_view) override {}
  void StopMusic() override {}
  void SetPitch(float) override {}
};

}  // namespace doodle::engine
