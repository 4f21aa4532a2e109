/*
 * Fills the detail screen of one character and handles its actions: revealing a hidden statistic
 * for coins, going back, and deleting the character. Start takes the shared CharaDetailInterface,
 * wires the buttons and calls Refresh, which reads the character, the coins and the reveal records
 * anew and redraws the screen from them. A successful purchase ends in another Refresh. The row
 * table ties a statistic to its name, its reveal flag and, by position, its button, text and bar.
 * Payment and deletion both save first and change the screen only after the store has reported
 * success.
 */
#include "roster/CharaDetailManager.h"

#include <algorithm>
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "platform/Ticks.h"
#include "roster/ChooseCharactor.h"
#include "roster/ChooseManager.h"
#include "sceneutil/Layout.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::roster {

using namespace sceneutil::layout;
namespace ui = engine::ui;
using store::CharaStatusReleased;

// The order is a contract. ReleaseStatus uses the Status value as an index here, Refresh uses the
// same index for releaseButtons, releaseTexts and bars, and CardValuesShown expects the rank first
// with the statistics after it. Reordering or inserting a row means changing the enum and those
// arrays alike.
const std::array<CharaDetailManager::Row, 9>& CharaDetailManager::Rows() {
  static const std::array<Row, 9> rows{{
      {Status::rare, "rare", &CharaStatusReleased::rareReleased, "rareReleasButton", "rareText"},
      {Status::hitpoint, "hitpoint", &CharaStatusReleased::hitpointReleased, "hitpointReleasButton", "hitpointText"},
      {Status::attackpoint, "attackpoint", &CharaStatusReleased::attackpointReleased, "attackpointReleaseButton",
       "attackpointText"},
      {Status::hissatsuattackpoint, "hissatsuattackpoint", &CharaStatusReleased::hissatsuattackpointReleased,
       "hissatsuattackpointReleaseButton", "hissatsuattackpointText"},
      {Status::diffencepoint, "diffencepoint", &CharaStatusReleased::diffencepointReleased,
       "diffencepointReleaseButton", "diffencepointText"},
      {Status::speedpoint, "speedpoint", &CharaStatusReleased::speedpointReleased, "speedpointReleaseButton",
       "speedpointText"},
      {Status::hissatsurate, "hissatsurate", &CharaStatusReleased::hissatsuwazarateReleased,
       "hissatsuwazarateReleaseButton", "hissatsuwazarateText"},
      {Status::hitrate, "hitrate", &CharaStatusReleased::hitrateReleased, "hitrateReleaseButton", "hitrateText"},
      {Status::dodgerate, "dodgerate", &CharaStatusReleased::dodgerateReleased, "dodgerateReleaseButton",
       "dodgerateText"},
  }};
  return rows;
}

// The match is exact and case-sensitive. An unknown name gives no status, and ReleaseStatus then
// returns false before any coins are touched.
std::optional<CharaDetailManager::Status> CharaDetailManager::ParseStatus(std::string_view statusstring) {
  for (const Row& row : Rows())
    if (row.name == statusstring) return row.status;
  return std::nullopt;
}

std::string_view CharaDetailManager::RankLabel(int rank) { return shell::chara_status::RankLabel(rank); }

// The special attack is not among the seven, so the indexes fall behind the row numbers after it:
// speedpoint is row 5 but seven[3]. The rank has no bar and gives nullopt, which sends Refresh to
// ValueText instead.
std::optional<shell::chara_status::Statistic> CharaDetailManager::StatisticOf(const core::Charactor& c, Status status) {
  const auto seven = shell::chara_status::SevenStatistics(c);
  switch (status) {
    case Status::rare: return std::nullopt;
    case Status::hitpoint: return seven[0];
    case Status::attackpoint: return seven[1];
    case Status::hissatsuattackpoint: return shell::chara_status::SpecialAttack(c);
    case Status::diffencepoint: return seven[2];
    case Status::speedpoint: return seven[3];
    case Status::hissatsurate: return seven[4];
    case Status::hitrate: return seven[5];
    case Status::dodgerate: return seven[6];
  }
  return std::nullopt;
}

// Hit points and speed give their maximum, not a current value.
std::string CharaDetailManager::ValueText(const core::Charactor& c, Status status) {
  switch (status) {
    case Status::rare: return std::string(RankLabel(c.GetRank()));
    case Status::hitpoint: return std::to_string(c.maxHitPoint);
    case Status::attackpoint: return std::to_string(c.attackPoint);
    case Status::hissatsuattackpoint: return std::to_string(c.hissatsuAttackPoint);
    case Status::diffencepoint: return std::to_string(c.diffencePoint);
    case Status::speedpoint: return std::to_string(c.maxSpeedPoint);
    case Status::hissatsurate: return std::to_string(c.hissatsuHatsudoRate);
    case Status::hitrate: return std::to_string(c.hitRate);
    case Status::dodgerate: return std::to_string(c.dodgeRate);
  }
  return {};
}

void CharaDetailManager::Start() {
  interface_ = shell::CharaDetailInterface::instance;
  for (size_t i = 0; i < Rows().size(); ++i)
    SetOnClick(releaseButtons[i], [this, name = Rows()[i].name] { ReleaseStatus(name); });
  SetOnClick(backButton, [this] {
    // A callback set by whoever opened the screen replaces the default of unloading the scene; it
    // is looked up at the click, so one set after Start still counts.
    if (interface_ && interface_->onBackButton)
      interface_->onBackButton();
    else
      shell::SceneChanger::Of(engine()).UnloadSceneCharaDetail();
  });
  SetOnClick(deleteButton, [this] { AskRemove(); });
  SetOnClick(confirmNoButton, [this] { SetActive(confirmPanel, false); });
  SetOnClick(confirmYesButton, [this] { RemoveCharactor(); });
  SetActive(confirmPanel, false);
  SetActive(errorText, false);
  Refresh();
}

void CharaDetailManager::Refresh() {
  // Read again on each refresh, so a character or rate changed in the interface since Start is
  // picked up.
  charactor = interface_ ? interface_->charactor : nullptr;
  rate = interface_ ? interface_->rate : std::nullopt;
  if (!charactor) {
    // With no character, both the button and the text of each row are hidden, so nothing can be
    // bought.
    for (size_t i = 0; i < Rows().size(); ++i) {
      SetActive(releaseButtons[i], false);
      SetActive(releaseTexts[i], false);
    }
    ShowError("キャラクターが みつかりません", "No character to show");
    return;
  }
  // A failed Init is only logged; the screen is still filled with what the character holds.
  if (doodle::Status s = charactor->Init(); !s) engine::Log::Warning("detail: " + s.message());

  auto profile = store::UserInfo::TryInstance();
  // Without a profile the coins count as 0, the same fallback the coin label shows.
  const int32_t coins = profile ? (*profile)->coinCount : 0;
  // Unreadable records leave the flags at their defaults instead of stopping the refresh.
  CharaStatusReleased released;
  released.id = charactor->id;
  if (auto records = store::Repository::GetCharaReleased())
    released = records->GetOne(charactor->id);
  else
    engine::Log::Warning("detail: reveal records unreadable: " + records.message());

  const core::LANGUAGE language = DisplayLanguage();
  std::string comment;
  // GetCommentAndRank can throw; the comment then stays empty and the remaining fields are still
  // filled. The rank it returns is not used here, as the rank row reads GetRank.
  try {
    int rank = 0;
    comment = charactor->GetCommentAndRank(rank, language);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("detail: no comment: ") + e.what());
  }

  if (auto* picture = Component<ui::Image>(image)) picture->picture = charactor->GetSprite().texture;
  SetText(nameText, charactor->name);
  for (size_t i = 0; i < Rows().size(); ++i) {
    const bool shown = released.*(Rows()[i].flag);
    // Button and value take turns: a hidden statistic shows its button, a revealed one its text. A
    // button the player cannot afford stays visible but does not respond.
    SetActive(releaseButtons[i], !shown);
    SetInteractable(releaseButtons[i], coins >= kReleasePrice);
    SetActive(releaseTexts[i], shown);
    if (!shown) continue;
    if (auto statistic = StatisticOf(*charactor, Rows()[i].status))
      shell::chara_status::SetBar(bars[i], *statistic);
    else
      SetText(releaseTexts[i], ValueText(*charactor, Rows()[i].status));
  }
  // The element is never hidden: the picture already shows it to anyone who looks.
  shell::chara_status::SetElementBadge(elementBadge, *charactor);
  // A rate of 0 is a character without a rating record: shown as the starting rate, as on the roster.
  SetActive(rateGO, rate.has_value());
  if (rate) SetText(rateText, ChooseCharactor::RateLabel(*rate));
  SetText(birthdayText, platform::FormatDate(charactor->birthDay));
  SetText(shojiCoinCountText, std::to_string(coins));
  SetText(commentText, comment);
  // Only the player's own characters can be deleted (not samples or other players' ones).
  auto own = store::Repository::GetCharactor(charactor->id);
  // A failed lookup counts as not owned. A character found among the eternally scouted ones can be
  // deleted too, so that list is searched when the first lookup finds nothing.
  bool deletable = own && *own;
  if (!deletable && profile)
    for (const auto& kept : (*profile)->strategyBattleOnlineData.GetEternalScoutedCharactors())
      if (kept.GetCharactor() && kept.GetCharactor()->id == charactor->id) deletable = true;
  SetActive(deleteButton, deletable);
}

// Returns true only when the coins are paid and the reveal is stored. The payment is saved before
// the reveal is written, and the coins are put back if either step fails.
bool CharaDetailManager::ReleaseStatus(std::string_view statusstring) {
  const auto status = ParseStatus(statusstring);
  if (!status || !charactor) return false;
  const Row& row = Rows()[static_cast<size_t>(*status)];
  // Coins are checked at the moment they are paid, never from what the screen showed.
  auto profile = store::UserInfo::TryInstance();
  if (!profile || (*profile)->coinCount < kReleasePrice) return false;
  auto records = store::Repository::GetCharaReleased();
  if (!records) {
    ShowError("きろくが よめません", "Could not read the records");
    return false;
  }
  // The id is set explicitly, so the record merged below belongs to this character even if it had
  // none before.
  CharaStatusReleased one = records->GetOne(charactor->id);
  one.id = charactor->id;
  if (one.*(row.flag)) return false;  // already revealed: never pay twice

  (*profile)->coinCount -= kReleasePrice;
  // If this save fails, the reveal has not been touched yet, so restoring the count in memory
  // undoes the purchase.
  if (doodle::Status saved = store::UserInfo::Save(); !saved) {
    (*profile)->coinCount += kReleasePrice;
    engine::Log::Error("detail: profile not saved: " + saved.message());
    ShowError("ほぞん できませんでした", "Could not save");
    return false;
  }
  one.*(row.flag) = true;
  // Changes only the records held here; the call that follows hands them to the repository.
  records->MergeOne(one);
  if (doodle::Status merged = store::Repository::MergeCharaReleased(*records); !merged) {
    // The reveal was not kept: give the coins back.
    (*profile)->coinCount += kReleasePrice;
    (void)store::UserInfo::Save();
    engine::Log::Error("detail: reveal not saved: " + merged.message());
    ShowError("ほぞん できませんでした", "Could not save");
    return false;
  }
  // Swaps the button for the value, updates the coin label and disables the other buttons if the
  // remaining coins no longer reach the price.
  Refresh();
  return true;
}

// The language chosen in the profile wins; with no profile or an Invalid one, the engine's
// Japanese setting decides between Japanese and English.
core::LANGUAGE CharaDetailManager::DisplayLanguage() {
  auto profile = store::UserInfo::TryInstance();
  core::LANGUAGE language = profile ? (*profile)->language : core::LANGUAGE::Invalid;
  if (language == core::LANGUAGE::Invalid)
    language = engine().IsJapanese() ? core::LANGUAGE::JAPANESE : core::LANGUAGE::ENGLISH;
  return language;
}

// Reads the stored records itself, so it does not depend on the last Refresh. With no character it
// returns the default CardShown.
share::CardShown CharaDetailManager::CardValuesShown() const {
  share::CardShown shown;
  if (!charactor) return shown;
  CharaStatusReleased released;
  if (auto records = store::Repository::GetCharaReleased()) released = records->GetOne(charactor->id);
  shown.rank = released.rareReleased;
  // The card lists the statistics in the screen's order: every row after the rank.
  static_assert(std::tuple_size_v<decltype(shown.statistics)> + 1 == std::tuple_size_v<std::decay_t<decltype(Rows())>>);
  // statistics[0] comes from row 1, hitpoint, and with nine rows the last, statistics[7], from row
  // 8, dodgerate. The assertion above keeps i + 1 inside the table.
  for (size_t i = 0; i < shown.statistics.size(); ++i) shown.statistics[i] = released.*Rows()[i + 1].flag;
  return shown;
}

void CharaDetailManager::AskRemove() {
  // Focus moves only if it was already visible before the panel opened.
  const bool keyboard = engine().focus().Visible();
  SetActive(confirmPanel, true);
  // The keyboard lands on keeping the character, never on the answer that deletes it.
  if (keyboard) engine().focus().Focus(confirmNoButton.Get());
}

// Runs on the confirming answer. The panel closes first, so an error is not shown behind the
// question.
void CharaDetailManager::RemoveCharactor() {
  SetActive(confirmPanel, false);
  if (!charactor) return;
  // Needed only for the wording of the notice; if the list cannot be read, the character counts as
  // not entered and the online part is left out.
  auto challangers = store::Repository::GetChallangerIds();
  const bool entered =
      challangers && std::find(challangers->begin(), challangers->end(), charactor->id) != challangers->end();
  // Removed before leaving, so a failure is shown here and nothing is lost.
  if (doodle::Status removed = store::Repository::RemoveCharactor(charactor); !removed) {
    engine::Log::Error("detail: delete failed: " + removed.message());
    ShowError("けせませんでした", "Could not delete");
    return;
  }
  // Back to the list it was picked from, which forgets it; from anywhere else, the title.
  // Only an entered character had an online copy to withdraw.
  const engine::ui::MultilingualText notice =
      entered ? engine::ui::MultilingualText{charactor->name + " を けしました。ネットの とうろくも とりけしました",
                                             charactor->name + " is deleted; its online entry is withdrawn."}
              : engine::ui::MultilingualText{charactor->name + " を けしました", charactor->name + " is deleted."};
  if (auto* list = engine().FindComponent<ChooseManager>()) {
    // The list drops the character and receives the notice before this scene is unloaded.
    list->Forget(charactor->id, notice);
    shell::SceneChanger::Of(engine()).UnloadSceneCharaDetail();
    return;
  }
  shell::SceneChanger::Of(engine()).GoToTitle();
}

// Only displays the message; logging the cause and stopping are left to the caller.
void CharaDetailManager::ShowError(std::string_view japanese, std::string_view english) {
  SetActive(errorText, true);
  SetText(errorText, ui::MultilingualText{std::string(japanese), std::string(english)});
}

}  // namespace doodle::roster
