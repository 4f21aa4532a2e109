/*
 * Renders the synthesizer's output into memory and judges it by loudness, by exact comparison and
 * by its reported state, with no audio device involved.
 */
#include "app/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace doodle::app {
namespace {

constexpr int kRate = 22050;

// The last chunk is cut to what remains: 1.5 s is 33075 samples, so 33 chunks of 999 and one of
// 108.
std::vector<int16_t> Render(Synth& synth, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
  // Odd buffer sizes, as an audio callback might ask for.
  for (size_t at = 0; at < samples.size(); at += 999)
    synth.Render(std::span(samples).subspan(at, std::min<size_t>(999, samples.size() - at)));
  return samples;
}

// Root mean square, a measure of loudness where silence gives exactly 0. The sum is a double
// because squares of 16-bit samples would soon overflow an int.
double Rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST(Synth, EveryTuneIsAudibleAndRepeatsExactly) {
  for (const auto& name : Synth::MusicNames()) {
    Synth first(kRate), second(kRate);
    ASSERT_TRUE(first.PlayMusic(name));
    ASSERT_TRUE(second.PlayMusic(name));
    auto a = Render(first, 1.5), b = Render(second, 1.5);
    EXPECT_GT(Rms(a), 1000) << name;
    EXPECT_EQ(a, b) << name;
  }
  for (const auto& name : Synth::EffectNames()) {
    Synth synth(kRate);
    ASSERT_TRUE(synth.PlaySe(name));
    EXPECT_GT(Rms(Render(synth, 0.05)), 500) << name;
  }
}

TEST(Synth, EffectsEndAndMusicLoops) {
  Synth synth(kRate);
  synth.PlaySe("click");
  Render(synth, 1.0);
  EXPECT_EQ(synth.effectsPlaying(), 0u);
  EXPECT_EQ(Rms(Render(synth, 0.1)), 0);  // silence once the effect is over

  synth.PlayMusic("title");
  auto late = Render(synth, 30);  // several loops on
  EXPECT_TRUE(synth.musicPlaying());
  // The last kRate samples are the final second of the 30, so a tune that stopped after one pass
  // would fail here.
  EXPECT_GT(Rms(std::vector<int16_t>(late.end() - kRate, late.end())), 1000);
  synth.StopMusic();
  EXPECT_EQ(Rms(Render(synth, 0.1)), 0);
}

TEST(Synth, UnknownNamesAreIgnored) {
  Synth synth(kRate);
  EXPECT_FALSE(synth.PlaySe("kaboom"));
  EXPECT_FALSE(synth.PlayMusic(""));
  EXPECT_EQ(Rms(Render(synth, 0.1)), 0);
}

// Both synths start the same tune from its beginning, so only the pitch can make the samples
// differ. Later calls depend on order: NaN is sent while the pitch is 4 and must leave it at 4.
// The limits are 0.25 and 4.
TEST(Synth, PitchChangesTheMusicAndIsClamped) {
  Synth normal(kRate), raised(kRate);
  normal.PlayMusic("battle");
  raised.PlayMusic("battle");
  raised.SetPitch(1.5f);
  EXPECT_NE(Render(normal, 1), Render(raised, 1));
  raised.SetPitch(100);
  EXPECT_FLOAT_EQ(raised.pitch(), 4);
  raised.SetPitch(NAN);
  EXPECT_FLOAT_EQ(raised.pitch(), 4);
  raised.SetPitch(0);
  EXPECT_FLOAT_EQ(raised.pitch(), 0.25f);
}

// Octave numbers change at c, so c5 is three semitones above a4 (69 to 72) and b3 is ten below it
// (59). A rest has midi -1 but keeps its length.
TEST(SynthNotes, ParsesNamesOctavesAndLengths) {
  auto notes = ParseNotes("a4:2 c5 c#5:1 r:4 b3");
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].midi, 69);
  EXPECT_EQ(notes[0].steps, 2);
  EXPECT_EQ(notes[1].midi, 72);
  EXPECT_EQ(notes[1].steps, 2);  // length carries over
  EXPECT_EQ(notes[2].midi, 73);
  EXPECT_EQ(notes[3].midi, -1);
  EXPECT_EQ(notes[3].steps, 4);
  EXPECT_EQ(notes[4].midi, 59);
}

}  // namespace
}  // namespace doodle::app
