/*
 * Parses note text and mixes tunes into 16-bit samples. PlaySe and PlayMusic look a tune up in the
 * sound bank and set up a Playback that points to it; Render then asks NextSample for one sample
 * from each Playback, adds them, scales and clamps. Finished effects are removed after a whole
 * buffer. Nothing here locks, so a caller that renders on an audio thread must keep the other
 * calls out meanwhile.
 */
#include "app/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/SoundBank.h"

namespace doodle::app {
namespace {

constexpr size_t kMaxEffects = 8;
// Each note fades in and out over these times, since a sudden jump in the wave is heard as a
// click.
constexpr double kAttackSeconds = 0.003;
constexpr double kReleaseSeconds = 0.015;
constexpr float kMasterVolume = 0.45f;

int NoteOffset(char letter) {
  switch (letter) {
    case 'c': return 0;
    case 'd': return 2;
    case 'e': return 4;
    case 'f': return 5;
    case 'g': return 7;
    case 'a': return 9;
    case 'b': return 11;
    default: return -1;
  }
}

// Takes a fractional note number, so slides glide smoothly; 12 more doubles the result, 69 giving
// 440 Hz and 81 giving 880.
double Frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double NoteSeconds(const SynthTune& tune, const SynthTrack::Note& note) { return note.steps / tune.stepsPerSecond; }

}  // namespace

float SynthTune::Seconds() const {
  float longest = 0;
  for (const auto& track : tracks) {
    int steps = 0;
    for (const auto& note : track.notes) steps += note.steps;
    longest = std::max(longest, steps / stepsPerSecond);
  }
  return longest;
}

std::vector<SynthTrack::Note> ParseNotes(std::string_view text) {
  std::vector<SynthTrack::Note> notes;
  int steps = 1;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(i, end - i);
    i = end;
    SynthTrack::Note note;
    size_t colon = token.find(':');
    std::string_view pitch = token.substr(0, colon);
    // At least 1, so ":0" or an unreadable length counts as one step. Zero-length notes in a
    // looping tune could keep NextSample's advance loop from ending.
    if (colon != std::string_view::npos) steps = std::max(1, std::atoi(std::string(token.substr(colon + 1)).c_str()));
    note.steps = steps;
    if (pitch != "r" && !pitch.empty()) {
      int offset = NoteOffset(pitch[0]);
      size_t pos = 1;
      if (pos < pitch.size() && pitch[pos] == '#') {
        ++offset;
        ++pos;
      }
      int octave = pos < pitch.size() ? pitch[pos] - '0' : 4;
      // a4 gives 12 * 5 + 9 = 69. A note out of range keeps midi at -1 and plays as a rest, so the
      // timing of what follows holds.
      if (offset >= 0 && octave >= 0 && octave <= 9) note.midi = 12 * (octave + 1) + offset;
    }
    notes.push_back(note);
  }
  return notes;
}

Synth::Synth(int sampleRate) : sampleRate_(std::max(8000, sampleRate)) {}

Synth::Playback Synth::Start(const SynthTune& tune) {
  Playback playback;
  playback.tune = &tune;
  playback.tracks.resize(tune.tracks.size());
  return playback;
}

bool Synth::PlaySe(std::string_view name) {
  const SynthTune* tune = FindTune(SoundEffects(), name);
  if (!tune) return false;
  // At the limit the oldest effect is cut off to make room for the new one.
  if (effects_.size() >= kMaxEffects) effects_.erase(effects_.begin());
  effects_.push_back(Start(*tune));
  return true;
}

bool Synth::PlayMusic(std::string_view name) {
  const SynthTune* tune = FindTune(MusicLoops(), name);
  if (!tune) return false;
  // Asking for the tune already playing lets it run on instead of starting it over.
  if (music_.tune != tune) music_ = Start(*tune);
  return true;
}

void Synth::StopMusic() { music_ = Playback{}; }

void Synth::SetPitch(float pitch) {
  // std::clamp would let NaN through, so such a value is dropped and the old pitch stays.
  if (!std::isfinite(pitch)) return;
  pitch_ = std::clamp(pitch, 0.25f, 4.0f);
}

float Synth::NextSample(Playback& playback, double speed) {
  const SynthTune& tune = *playback.tune;
  // Speed scales note time here and frequency below: at 2, notes last half as long and sound an
  // octave higher.
  const double dt = speed / sampleRate_;
  float mix = 0;
  bool anyPlaying = false;
  for (size_t t = 0; t < tune.tracks.size(); ++t) {
    const SynthTrack& track = tune.tracks[t];
    TrackState& state = playback.tracks[t];
    if (track.notes.empty()) continue;
    while (state.noteIndex < track.notes.size() && state.noteTime >= NoteSeconds(tune, track.notes[state.noteIndex])) {
      // The time left over goes into the next note, so rounding to samples does not add up to
      // drift.
      state.noteTime -= NoteSeconds(tune, track.notes[state.noteIndex]);
      ++state.noteIndex;
      if (state.noteIndex == track.notes.size() && tune.loops) state.noteIndex = 0;
    }
    if (state.noteIndex >= track.notes.size()) continue;
    anyPlaying = true;
    const SynthTrack::Note& note = track.notes[state.noteIndex];
    const double length = NoteSeconds(tune, note);
    const double time = state.noteTime;
    state.noteTime += dt;
    // A rest has already moved the time on; it adds no sound and leaves the phase alone.
    if (note.midi < 0) continue;

    // Rises from 0 over the first 3 ms and falls to 0 over the last 15 ms; 1.5 ms into a long note
    // it is 0.5.
    double envelope = std::min({1.0, time / kAttackSeconds, std::max(0.0, (length - time) / kReleaseSeconds)});
    const double frequency = Frequency(note.midi + track.slide * time) * speed;
    float wave = 0;
    switch (track.waveform) {
      case Waveform::Square:
        // A held square note sinks to 60% of its volume over half a second.
        envelope *= 1.0 - 0.4 * std::min(1.0, time / 0.5);
        wave = state.phase < track.duty ? 1.0f : -1.0f;
        state.phase += frequency / sampleRate_;
        break;
      case Waveform::Triangle: {
        double ramp = state.phase < 0.5 ? 4 * state.phase - 1 : 3 - 4 * state.phase;
        wave = static_cast<float>(std::round((ramp + 1) * 7.5) / 7.5 - 1);  // 16 steps, like old sound chips
        state.phase += frequency / sampleRate_;
        break;
      }
      case Waveform::Noise:
        // Noise dies away fast, to about half after 0.05 s, which makes it sound like a drum.
        envelope *= std::exp(-time * 14);
        state.phase += frequency * 16 / sampleRate_;
        // Several shifts can fall within one sample: c8 is about 4186 Hz, times 16 is about 67000
        // shifts a second, or 1.5 a sample at 44100.
        while (state.phase >= 1) {
          state.phase -= 1;
          // A 15-bit shift register: the XOR of its two lowest bits enters at bit 14. It must not
          // start at 0, or it would stay there and the noise would stop changing.
          const uint16_t bit = (state.lfsr ^ (state.lfsr >> 1)) & 1u;
          state.lfsr = static_cast<uint16_t>((state.lfsr >> 1) | (bit << 14));
          state.noiseLevel = (state.lfsr & 1u) ? 1.0f : -1.0f;
        }
        wave = state.noiseLevel;
        break;
    }
    if (track.waveform != Waveform::Noise) state.phase -= std::floor(state.phase);
    mix += wave * track.volume * static_cast<float>(envelope);
  }
  if (!anyPlaying) playback.finished = true;
  return mix;
}

void Synth::Render(std::span<int16_t> out) {
  for (auto& sample : out) {
    float mix = 0;
    if (music_.tune) mix += NextSample(music_, pitch_);
    for (auto& effect : effects_) mix += NextSample(effect, 1.0);
    mix = std::clamp(mix * kMasterVolume, -1.0f, 1.0f);
    sample = static_cast<int16_t>(std::lround(mix * 32000.0f));
  }
  // Until this runs, a finished effect adds silence but still counts in effectsPlaying and towards
  // the limit.
  std::erase_if(effects_, [](const Playback& p) { return p.finished; });
}

std::vector<std::string> Synth::EffectNames() {
  std::vector<std::string> names;
  for (const auto& tune : SoundEffects()) names.push_back(tune.name);
  return names;
}

std::vector<std::string> Synth::MusicNames() {
  std::vector<std::string> names;
  for (const auto& tune : MusicLoops()) names.push_back(tune.name);
  return names;
}

}  // namespace doodle::app
