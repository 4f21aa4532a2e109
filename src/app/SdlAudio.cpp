/*
 * Plays the synth's output through an SDL audio device. SDL calls Fill on its own thread to pull
 * samples, while the game's calls change the same synth under the device lock. If either setup
 * step fails, device_ stays 0 and those calls return at once.
 */
#include "app/SdlAudio.h"

#include <string>

#include "engine/Log.h"

namespace doodle::app {

SdlAudio::SdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(std::string("No audio (") + SDL_GetError() + "): the game runs silent.");
    return;
  }
  SDL_AudioSpec wanted{}, got{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = &SdlAudio::Fill;
  wanted.userdata = this;
  // Only the frequency may differ from the request, so Fill can count on 16-bit mono, and the
  // synth takes its rate from got.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    engine::Log::Warning(std::string("No audio device (") + SDL_GetError() + "): the game runs silent.");
    // Balances the init here, because the destructor returns early when device_ is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens devices paused, so the synth exists before the first callback needs it.
  synth_ = std::make_unique<Synth>(got.freq);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ == 0) return;
  // Closing ends the callbacks before synth_ is destroyed with the other members.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Fill(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  // SDL counts bytes, the synth 16-bit samples: 2048 bytes are 1024 samples.
  audio->synth_->Render(std::span(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2));
}

// The synth runs on SDL's audio thread; every call from the game holds the device lock.
void SdlAudio::PlaySe(std::string_view name) {
  // Without a device synth_ is null, so this check must come before its use.
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  synth_->PlaySe(name);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::PlayMusic(std::string_view name) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  synth_->PlayMusic(name);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::StopMusic() {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  synth_->StopMusic();
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetPitch(float pitch) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  synth_->SetPitch(pitch);
  SDL_UnlockAudioDevice(device_);
}

}  // namespace doodle::app
