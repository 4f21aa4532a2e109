#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doodle::app {

enum class Waveform { Square, Triangle, Noise };

// One voice of a tune: a waveform and its notes. A note is a MIDI number (69 = A4) or a rest.
struct SynthTrack {
  Waveform waveform = Waveform::Square;
  float duty = 0.5f;    // square only: 0.125, 0.25, 0.5
  float volume = 0.5f;  // 0..1
  float slide = 0;      // semitones per second applied over each note (effects: falling hits, rising specials)
  struct Note {
    int midi = -1;  // -1: rest
    int steps = 1;
  };
  std::vector<Note> notes;
};

struct SynthTune {
  std::string name;
  float stepsPerSecond = 8;
  bool loops = false;
  std::vector<SynthTrack> tracks;
  float Seconds() const;
};

// Notes as text, e.g. "c4:2 e4 g4 r:4 a#3:1": letter, optional '#', octave, optional ":steps"
// (the length carries over to the next note). Noise tracks use the note for the noise rate.
std::vector<SynthTrack::Note> ParseNotes(std::string_view text);

// The game's chiptune: square, triangle and noise voices made by code, mono 16-bit.
// Deterministic: the same calls and the same buffer sizes give the same samples.
class Synth {
 public:
  explicit Synth(int sampleRate = 44100);

  // False for a name the bank does not know.
  bool PlaySe(std::string_view name);
  bool PlayMusic(std::string_view name);
  void StopMusic();
  // Speed and pitch of the music together; effects keep their own pitch.
  void SetPitch(float pitch);
  float pitch() const { return pitch_; }
  bool musicPlaying() const { return music_.tune != nullptr; }
  size_t effectsPlaying() const { return effects_.size(); }

  void Render(std::span<int16_t> out);

  static std::vector<std::string> EffectNames();
  static std::vector<std::string> MusicNames();

 private:
  struct TrackState {
    size_t noteIndex = 0;
    double noteTime = 0;  // seconds into the current note
    double phase = 0;     // 0..1
    uint16_t lfsr = 1;
    float noiseLevel = 1;
  };
  struct Playback {
    const SynthTune* tune = nullptr;
    std::vector<TrackState> tracks;
    bool finished = false;
  };

  static Playback Start(const SynthTune& tune);
  float NextSample(Playback& playback, double speed);

  int sampleRate_;
  float pitch_ = 1;
  Playback music_;
  std::vector<Playback> effects_;
};

}  // namespace doodle::app
