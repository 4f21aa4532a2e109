/*
 * Helpers shared by the setup screens: one opens the character roster with the caller's back and
 * select actions, the other looks up the fighters' local ratings. Both log a failed read and carry
 * on with a fallback.
 */
#include "battle/setup/SetupRoster.h"

#include "engine/Log.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"

namespace doodle::battle {

void OpenSetupRoster(engine::Engine& engine, std::function<void()> whenBack,
                     std::function<void(core::CharactorPtr)> onSelect) {
  auto entries = shell::CharaChoosesCharactor::GetLocalCharactors(true);
  if (!entries) engine::Log::Error("setup: the roster cannot be read: " + entries.message());
  std::vector<shell::CharaChoosesCharactor> rows =
      entries ? std::move(*entries) : std::vector<shell::CharaChoosesCharactor>{};
  // Also runs after a failed read, when the list is empty.
  shell::CharaChoosesCharactor::AddSamplesIfTooFew(rows);
  auto roster = shell::CharaChooseInterface::Create(std::move(whenBack), std::move(rows), std::move(onSelect));
  shell::SceneChanger::Of(engine).GoToCharaChoose(roster);
}

std::vector<int32_t> LocalRates(const std::vector<core::CharactorPtr>& charactors) {
  std::vector<int32_t> rates;
  // Yields one rate per fighter at the same index, repeats included. Entries must not be null,
  // because the id is read directly.
  for (const auto& c : charactors) {
    auto rate = store::Repository::GetRate(c->id);
    if (!rate) engine::Log::Error("setup: the rating of " + c->id + " cannot be read: " + rate.message());
    // The default keeps the two lists aligned when a read fails.
    rates.push_back(rate ? *rate : store::Repository::DefaultRate);
  }
  return rates;
}

}  // namespace doodle::battle
