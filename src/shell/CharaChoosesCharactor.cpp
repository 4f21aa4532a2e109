/*
 * Joins the repository's rating-sorted characters with its separate table of ratings by id to make
 * roster rows. GetLocalCharactors returns the first error it meets instead of a partial list;
 * AddSamplesIfTooFew then extends a finished list in place.
 */
#include "shell/CharaChoosesCharactor.h"

#include <algorithm>

#include "core/Const.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::shell {

Result<std::vector<CharaChoosesCharactor>> CharaChoosesCharactor::GetLocalCharactors(bool includeScouted) {
  auto sorted = store::Repository::GetCharactorsSortedRate();
  if (!sorted) return sorted.error();
  std::vector<core::CharactorPtr> list = std::move(*sorted);
  if (includeScouted) {
    auto profile = store::UserInfo::TryInstance();
    if (!profile) return profile.error();
    auto scouted = (*profile)->strategyBattleOnlineData.GetEternalScoutedCharactors();
    // A stable sort keeps the stored order among entries with equal times.
    std::stable_sort(scouted.begin(), scouted.end(), [](const auto& a, const auto& b) {
      return a.GetScoutedDatetimeTicks() > b.GetScoutedDatetimeTicks();
    });
    for (const auto& entry : scouted) list.push_back(entry.GetCharactor());
  }
  auto rates = store::Repository::GetRatesById();
  if (!rates) return rates.error();
  std::vector<CharaChoosesCharactor> rows;
  rows.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    int rate = 0;
    if (list[i])
      if (auto found = rates->find(list[i]->id); found != rates->end()) rate = found->second;
    // Places run on through the scouted characters: after three of the player's own, two scouted
    // ones get 4 and 5. A null entry keeps its row with rate 0.
    rows.emplace_back(static_cast<int>(i) + 1, rate, list[i]);
  }
  return rows;
}

void CharaChoosesCharactor::AddSamplesIfTooFew(std::vector<CharaChoosesCharactor>& rows) {
  if (rows.size() >= kOwnNeededForNoSamples) return;
  for (const core::CharactorPtr& sample : core::Const::GetSampleCharas()) {
    // Samples take no place in the ranking, hence the zeros.
    rows.emplace_back(0, 0, sample);
    rows.back().sample = true;
  }
}

}  // namespace doodle::shell
