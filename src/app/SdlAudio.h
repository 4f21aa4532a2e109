#pragma once

#include <SDL.h>

#include <memory>

#include "app/Synth.h"
#include "engine/AudioService.h"

namespace doodle::app {

// The synth on an SDL audio device. With no device it stays silent after one log line.
class SdlAudio final : public engine::AudioService {
 public:
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return device_ != 0; }

  void PlaySe(std::string_view name) override;
  void PlayMusic(std::string_view name) override;
  void StopMusic() override;
  void SetPitch(float pitch) override;

 private:
  static void Fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Synth> synth_;
};

}  // namespace doodle::app
