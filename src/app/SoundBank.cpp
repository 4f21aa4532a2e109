/*
 * Builds the effect and music tables from note text on first use and finds tunes in them by name.
 * A tune's length is its steps divided by its step rate, and voices of one tune start together.
 * The synth keeps pointers into these tables while it plays, so they must not change once built.
 */
#include "app/SoundBank.h"

#include <string>

namespace doodle::app {
namespace {

// The space after each bar keeps its last note apart from the next bar's first. ParseNotes carries
// a length over the join, so a bar should open with an explicit one, as the bars here do.
std::string Repeat(std::string_view bar, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) (text += bar) += ' ';
  return text;
}

// The duty is read for square waves only, so triangle and noise tracks pass 0.
SynthTrack Track(Waveform waveform, float duty, float volume, std::string_view notes, float slide = 0) {
  return SynthTrack{waveform, duty, volume, slide, ParseNotes(notes)};
}

std::vector<SynthTune> BuildEffects() {
  std::vector<SynthTune> effects;
  // Four steps at 60 a second: about 0.07 s.
  effects.push_back({"click", 60, false, {Track(Waveform::Square, 0.25f, 0.35f, "c6:2 g6:2")}});
  // The square voice lasts 8/60 s and slides at -60 semitones a second, so it falls 8 semitones,
  // from g4 to b3.
  effects.push_back(
      {"hit", 60, false, {Track(Waveform::Noise, 0, 0.6f, "c4:7"), Track(Waveform::Square, 0.5f, 0.3f, "g4:8", -60)}});
  // Two quick snips of the blades.
  effects.push_back({"scissor",
                     60,
                     false,
                     {Track(Waveform::Noise, 0, 0.45f, "c8:2 r:2 c8:2"),
                      Track(Waveform::Square, 0.125f, 0.2f, "e7:1 r:3 c7:1", -40)}});
  // The slide starts afresh on each note: 12 semitones a second over 2/30 s bends a note up by 0.8
  // of a semitone. The melody adds up to 14 steps, the same as the held c4.
  effects.push_back({"special",
                     30,
                     false,
                     {Track(Waveform::Square, 0.125f, 0.35f, "c5:2 e5:2 g5:2 c6:2 e6:2 g6:4", 12),
                      Track(Waveform::Triangle, 0, 0.5f, "c4:14")}});
  effects.push_back({"coin", 20, false, {Track(Waveform::Square, 0.25f, 0.35f, "b5:1 e6:5")}});
  // Both voices add up to 15 steps, 1.5 s at 10 a second.
  effects.push_back({"victory",
                     10,
                     false,
                     {Track(Waveform::Square, 0.5f, 0.3f, "c5:1 e5:1 g5:1 c6:3 a#5:1 c6:1 d6:1 c6:6"),
                      Track(Waveform::Triangle, 0, 0.5f, "c3:3 g3:3 a#3:3 c4:6")}});
  // Same picture: the winning tap rings up, a miss buzzes down, the last seconds tick.
  effects.push_back(
      {"atari",
       40,
       false,
       {Track(Waveform::Square, 0.25f, 0.35f, "g5:2 c6:2 e6:2 g6:5"), Track(Waveform::Triangle, 0, 0.4f, "c4:11")}});
  // The first note lasts 0.1 s and drops 3 semitones; the second lasts 0.2 s and drops 6.
  effects.push_back({"miss", 40, false, {Track(Waveform::Square, 0.5f, 0.3f, "e4:4 c4:8", -30)}});
  effects.push_back({"countdown", 60, false, {Track(Waveform::Square, 0.125f, 0.3f, "a5:3")}});
  return effects;
}

// In each of these loops all three voices add up to 64 steps. The synth wraps every voice by
// itself, so a voice of another length would drift against the others on each round. In the noise
// voices the pitch sets the colour: c3 is a low rumble, c7 a bright hiss.
std::vector<SynthTune> BuildMusic() {
  std::vector<SynthTune> music;
  music.push_back(
      {"title",
       8,
       true,
       {Track(Waveform::Square, 0.25f, 0.28f,
              "e5:2 g5 c6 g5 a5 g5 e5:4  f5:2 a5 d6 a5 g5 f5 d5:4  e5:2 g5 c6 e6 d6 c6 a5 b5  c6:4 g5:2 e5 c5:8"),
        Track(Waveform::Triangle, 0, 0.5f, "c3:4 g3 c3 g3  d3 a3 d3 a3  c3 g3 f3 g3  c3 g2 c3:8"),
        Track(Waveform::Noise, 0, 0.18f, Repeat("c3:2 c7 c7 c7 g4 c7 c7 c7", 4))}});
  // Each Repeat in the bass gives 4 x 4 = 16 steps, a quarter of the loop, so the bass note
  // changes along with the melody's four phrases.
  music.push_back({"battle",
                   10,
                   true,
                   {Track(Waveform::Square, 0.5f, 0.24f,
                          "a4:2 a4:1 c5 e5:2 a5 g5 e5 d5 e5  c5:2 c5:1 e5 g5:2 c6 b5 g5 e5 g5  "
                          "f5:2 f5:1 a5 c6:2 f5 e5 g5 b5 e6  a5:3 e5:1 c5:2 a4 e5 g#4 a4:4"),
                    Track(Waveform::Triangle, 0, 0.5f,
                          Repeat("a2:2 a3", 4) + Repeat("c3:2 c4", 4) + Repeat("f2:2 f3", 4) + Repeat("e2:2 e3", 4)),
                    Track(Waveform::Noise, 0, 0.2f, Repeat("c3:2 c7 g4 c7", 8))}});
  music.push_back({"strategy",
                   8.8f,
                   true,
                   {Track(Waveform::Square, 0.125f, 0.28f,
                          "d5:3 d5:1 f5:2 a5 g5:3 f5:1 e5:4  f5:3 f5:1 a5:2 d6 c6:3 a5:1 g5:4  "
                          "a#5:3 a5:1 g5:2 f5 e5 f5 g5:4  a5:3 g5:1 e5:2 c#5 d5:8"),
                    Track(Waveform::Triangle, 0, 0.5f, "d3:4 a2 d3 a2  f2 c3 f2 c3  a#2 f2 c3 e3  a2 a2 d3:8"),
                    Track(Waveform::Noise, 0, 0.2f, Repeat("c3:2 c3:1 c3 g4:4 c3:2 c7 g4:4", 4))}});
  music.push_back({"samepicture",
                   9.33f,
                   true,
                   {Track(Waveform::Square, 0.25f, 0.26f,
                          "c5:1 f5 a5:2 c6 a5 a#5 g5 e5:4  c5:1 e5 g5:2 a#5 g5 a5 f5 c5:4  "
                          "d5:2 f5 a#5 d6 c6 a5 f5:4  g5:2 a5 a#5 e5 f5:8"),
                    Track(Waveform::Triangle, 0, 0.5f,
                          Repeat("f2:2 c3 f3 c3", 2) + Repeat("c3:2 g3 c4 g3", 2) + "a#2:2 f3 a#3 f3 f2 c3 f3 c3 " +
                              "c3:2 g3 c3 e3 f2:8"),
                    Track(Waveform::Noise, 0, 0.16f, Repeat("c3:2 c7:1 c7 g4:2 c7", 8))}});
  return music;
}

}  // namespace

// Built once, on the first call, and kept until the program ends, so pointers from FindTune into
// it stay valid.
const std::vector<SynthTune>& SoundEffects() {
  static const std::vector<SynthTune> effects = BuildEffects();
  return effects;
}

const std::vector<SynthTune>& MusicLoops() {
  static const std::vector<SynthTune> music = BuildMusic();
  return music;
}

// Returns a pointer into the given vector, so the vector must outlive it; an unknown name gives
// null.
const SynthTune* FindTune(const std::vector<SynthTune>& tunes, std::string_view name) {
  for (const auto& tune : tunes)
    if (tune.name == name) return &tune;
  return nullptr;
}

}  // namespace doodle::app
