#pragma once

#include <string_view>
#include <vector>

#include "app/Synth.h"

namespace doodle::app {

// The game's tunes, written as note tables in code.
const std::vector<SynthTune>& SoundEffects();
const std::vector<SynthTune>& MusicLoops();
const SynthTune* FindTune(const std::vector<SynthTune>& tunes, std::string_view name);

}  // namespace doodle::app
