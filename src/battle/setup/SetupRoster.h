#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Charactor.h"
#include "engine/Engine.h"

namespace doodle::battle {

// Opens the roster over the stored characters (scouted ones included) for a setup slot; no detail
// action, so the roster's own applies.
void OpenSetupRoster(engine::Engine& engine, std::function<void()> whenBack,
                     std::function<void(core::CharactorPtr)> onSelect);

// The local ratings of these characters, in the same order (the default when a read fails).
std::vector<int32_t> LocalRates(const std::vector<core::CharactorPtr>& charactors);

}  // namespace doodle::battle
