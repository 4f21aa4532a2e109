/*
 * Runs the title screen: it wires the mode buttons, counts down to the treasure box, offers a
 * first fight after a drawing and resumes a battle left on stand-by. Start reads the profile once
 * and decides whether the title stays; Update then refreshes only the treasure box. Clicks change
 * scene through SceneChanger, and callbacks that run on later screens capture the engine instead
 * of this object. Coins, unlock times and language live in the shared profile, which is saved
 * after each change made here and again on pause and quit.
 */
#include "shell/TitleManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Translation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "sceneutil/DisableWhenAwake.h"
#include "shell/BattleLocalInterface.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaChoosesCharactor.h"
#include "shell/LeaderBoardManager.h"
#include "shell/NeedsCoinDialog.h"
#include "shell/PleaseReviewManager.h"
#include "shell/RewardedAdController.h"
#include "shell/SceneChanger.h"
#include "shell/SceneNames.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"

namespace doodle::shell {
namespace {

namespace ui = engine::ui;

std::string ReplaceMinutes(std::string text, int minutes) {
  const std::string placeholder = "{min}";
  // The search goes on from the inserted digits, which cannot contain the placeholder, so the loop
  // ends. With 59, "{min} min" becomes "59 min".
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
    text.replace(at, placeholder.size(), std::to_string(minutes));
  return text;
}

// Accepts null, so a title built without one of these nodes still works.
void SetShown(engine::Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

// Resuming needs two real fighters and a known kind of battle.
bool IsValidStandby(const store::UserInfo& profile) {
  if (profile.StandbyBattleType == core::Const::BattleType::Invalid) return false;
  if (!profile.StandbyCharactors || profile.StandbyCharactors->size() < 2) return false;
  for (const auto& c : *profile.StandbyCharactors)
    if (!c) return false;
  return true;
}

}  // namespace

// A bilingual template stays bilingual, so the text still follows the selected language after the
// minutes are filled in.
ui::TextValue TitleManager::FillMinutes(const ui::TextValue& countdownTemplate, int minutes) {
  if (const auto& both = countdownTemplate.multilingual())
    return ui::MultilingualText{ReplaceMinutes(both->japanese, minutes), ReplaceMinutes(both->english, minutes)};
  return ReplaceMinutes(std::string(countdownTemplate.Resolve(false)), minutes);
}

// Counts started minutes as remaining: 125 seconds elapsed gives floor(2.08) = 2, so
// kTresureMinutes - 2. The clamp turns a negative elapsed time into the full count and an overdue
// box into 0.
int TitleManager::MinutesLeft(double elapsedSeconds) {
  // Infinity and NaN must not reach the cast below, which is undefined for them.
  if (!std::isfinite(elapsedSeconds)) return kTresureMinutes;
  const double minutes = kTresureMinutes - std::floor(elapsedSeconds / 60);
  return static_cast<int>(std::clamp(minutes, 0.0, static_cast<double>(kTresureMinutes)));
}

// The reason goes only into the log. On failure the change stays in memory, and a later save can
// still write it.
bool TitleManager::SaveProfile(std::string_view why) {
  if (Status saved = store::UserInfo::Save(); !saved) {
    engine::Log::Error("TitleManager: the profile is not saved (" + std::string(why) + "): " + saved.message());
    return false;
  }
  return true;
}

SceneChanger& TitleManager::Changer() { return SceneChanger::Of(engine()); }

void TitleManager::Start() {
  // A first drawing is offered its fight instead: two dialogs at once bury the one that matters.
  if (!ShareAllScenes::Title::beforeScene.empty() && pleaseReviewManager && !ShareAllScenes::Title::justDrawn)
    pleaseReviewManager->Activate();
  // Wired before the profile is read, so the buttons respond even when loading it fails.
  WireButtons();
  for (auto* marker : node().GetComponentsInChildren<sceneutil::DisableWhenAwake>()) marker->node().SetActive(false);
  SetShown(RemainHourLoading, true);
  if (RemainHourTresure) {
    // Kept because the first SetText overwrites the {min} placeholder, and each later update needs
    // the original text.
    countdownTemplate_ = RemainHourTresure->value;
    RemainHourTresure->node().SetActive(false);
  }

  auto profile = store::UserInfo::TryInstance();
  if (!profile) {
    // Returning here leaves profileLoaded_ false, which also switches off the treasure box updates
    // and the saves on pause and quit.
    engine::Log::Error("TitleManager: " + profile.message());
    if (shojicoinsuText) shojicoinsuText->SetText("?");
    return;
  }
  profileLoaded_ = true;
  core::translation::SetSelectLang((*profile)->language);
  // When a battle is resumed the title is already being left, so the offer is not made and
  // justDrawn stays set for the next title.
  if (ResumeStandby(**profile)) return;
  RefreshCoins();
  MarkComingSoon();
  OfferFirstFight();
}

// Buttons of unbuilt modes stay clickable and lead to the coming-soon screen. The suffix is
// appended to the current label, so a second call on the same buttons would add it twice.
void TitleManager::MarkComingSoon() {
  const struct {
    ui::Button* button;
    std::string_view scene;
  } modes[] = {{toStrategyBattleButton, scene::StrategyBattleSelect},
               {toStrategyBattleOnlineButton, scene::StrategyBattleOnlineTitle},
               {toTheSameButton, scene::TheSameTitle}};
  for (const auto& mode : modes) {
    if (!mode.button || !engine().scenes().IsPlaceholder(mode.scene)) continue;
    mode.button->fill = engine::palette::Paper;
    mode.button->label = ui::MultilingualText{std::string(mode.button->label.Resolve(true)) + " (じゅんびちゅう)",
                                              std::string(mode.button->label.Resolve(false)) + " (coming soon)"};
    mode.button->fontSize = 16;
  }
}

void TitleManager::OfferFirstFight() {
  // Taken and cleared in one step, so the offer is made once, even if a missing window ends the
  // method early.
  core::CharactorPtr drawn = std::exchange(ShareAllScenes::Title::justDrawn, nullptr);
  // Counted only as far as the offer needs, and not read: the title must not walk every character.
  auto own = store::Repository::CountCharactorsUpTo(CharaChoosesCharactor::kOwnNeededForNoSamples);
  // A failed count is not zero: the paint button then keeps its label, while needsSample below is
  // true.
  const bool none = own && *own == 0;
  if (toPaintButton && none) toPaintButton->label = ui::MultilingualText{"キャラを かこう！", "Draw your fighter!"};
  if (!drawn || !firstFightWindow || !firstFightText || !firstFightButton) return;
  // With too few characters of their own, a sample character is the first opponent.
  const bool needsSample = !own || *own < CharaChoosesCharactor::kOwnNeededForNoSamples;
  firstFightText->SetText(ui::MultilingualText{
      drawn->name + " の じゅんびが できた！" + (needsSample ? "\nおてほんキャラと たたかおう" : ""),
      drawn->name + " is ready to fight!" + (needsSample ? "\nTake on a sample character." : "")});
  // Listeners already on the button are dropped, so a press runs only the closure below.
  firstFightButton->onClick.clear();
  engine::Engine* owner = &engine();
  firstFightButton->AddListener([owner, drawn, needsSample] {
    // Stays null when the player has enough characters of their own or there are no samples, and
    // is passed on that way.
    core::CharactorPtr opponent;
    if (needsSample) {
      const auto& samples = core::Const::GetSampleCharas();
      if (!samples.empty())
        opponent =
            samples[static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int32_t>(samples.size())))];
    }
    BattleLocalInterface::Create(drawn, std::move(opponent));
    SceneChanger::Of(*owner).GoToBattleLocalSelect();
  });
  firstFightWindow->SetActive(true);
  firstFightWindow->SetAsLastSibling();
  engine().focus().Focus(&firstFightButton->node());
}

// The drawing comes back through justDrawn: the first callback stores it and loads the title,
// whose Start hands it to OfferFirstFight. The second callback serves the back button and stores
// nothing.
void TitleManager::ClickPaintButton() {
  if (Changer().IsChanging()) return;
  engine::Engine* owner = &engine();
  Changer().GoToPaint(
      [owner](core::CharactorPtr created) {
        ShareAllScenes::Title::justDrawn = std::move(created);
        SceneChanger::Of(*owner).GoToTitle();
      },
      [owner] { SceneChanger::Of(*owner).GoToTitle(); });
}

// Zero start ticks mean that no battle is waiting. True tells Start that the title is being left;
// false lets it carry on, also after damaged data was cleared.
bool TitleManager::ResumeStandby(store::UserInfo& profile) {
  if (profile.battleStandbyStartTicks == 0) return false;
  if (!IsValidStandby(profile)) {
    // Resuming it would start a battle without fighters: drop it and stay here.
    engine::Log::Warning("TitleManager: the stored battle standby is damaged (" +
                         std::to_string(profile.StandbyCharactors ? profile.StandbyCharactors->size() : 0) +
                         " characters, type " + std::string(core::ToString(profile.StandbyBattleType)) +
                         "); it is cleared");
    // All four fields are cleared together, so the next start finds no waiting battle and does not
    // repeat the warning.
    profile.battleStandbyStartTicks = 0;
    profile.StandbyCharactors.reset();
    profile.StandbyCharactorRates.reset();
    profile.StandbyBattleType = core::Const::BattleType::Invalid;
    SaveProfile("damaged standby cleared");
    return false;
  }
  std::vector<int32_t> rates = profile.StandbyCharactorRates.value_or(std::vector<int32_t>{});
  // Makes one rate per fighter: three fighters with the single rate 1500 get 1500 and twice
  // DefaultRate, and surplus rates are cut off.
  rates.resize(profile.StandbyCharactors->size(), core::Const::DefaultRate);
  Changer().GoToBattleStandBy(profile.StandbyBattleType, *profile.StandbyCharactors, rates);
  return true;
}

void TitleManager::WireButtons() {
  engine::Engine* owner = &engine();
  if (viewButton)
    viewButton->AddListener([owner] {
      // The roster is read at the click, before any scene change, so a failed read leaves the
      // player on the title.
      auto rows = CharaChoosesCharactor::GetLocalCharactors(true);
      if (!rows) {
        engine::Log::Error("TitleManager: the roster cannot be read: " + rows.message());
        return;
      }
      // Both callbacks run on later screens, when this object may be gone, hence the engine
      // pointer.
      auto roster =
          CharaChooseInterface::Create([owner] { SceneChanger::Of(*owner).GoToTitle(); }, std::move(*rows), nullptr,
                                       [owner](std::shared_ptr<CharaDetailInterface> detail) {
                                         SceneChanger::Of(*owner).AddSceneCharaDetail(std::move(detail));
                                       });
      SceneChanger::Of(*owner).GoToCharaChoose(roster);
    });
  if (toBattleOnlineButton) toBattleOnlineButton->AddListener([this] { Changer().GoToBattleOnlineSelect(); });
  if (toBattleLocalButton) toBattleLocalButton->AddListener([this] { Changer().GoToBattleLocalSelect(); });
  if (toTheSameButton) toTheSameButton->AddListener([this] { Changer().GoToTheSameTitle(); });
  if (toStrategyBattleButton) toStrategyBattleButton->AddListener([this] { ClickStrategyButton(); });
  if (toStrategyBattleOnlineButton) toStrategyBattleOnlineButton->AddListener([this] { ClickStrategyOnlineButton(); });
  if (toBattleRoyalButton) toBattleRoyalButton->AddListener([this] { ClickBattleRoyalButton(); });
  if (languageButton) languageButton->AddListener([this] { ChangeSelectLang(); });
  if (rankingButton) rankingButton->AddListener([this] { ClickRankingButton(); });
  if (toPaintButton) toPaintButton->AddListener([this] { ClickPaintButton(); });
}

void TitleManager::RefreshCoins() {
  auto profile = store::UserInfo::TryInstance();
  if (shojicoinsuText && profile) shojicoinsuText->SetText(std::to_string((*profile)->coinCount));
}

void TitleManager::Update(float) {
  if (!profileLoaded_) return;
  auto profile = store::UserInfo::TryInstance();
  if (!profile) return;
  UpdateTresureBox(**profile);
}

// Picks one of four displays from the time left: a minute countdown, the "sorosoro" notice for the
// last stretch, the box itself, or the loading notice when no video is ready. The calls before the
// branches set the waiting look, and the box branch reverses it.
void TitleManager::UpdateTresureBox(const store::UserInfo& profile) {
  // Once shown, the box stays until something hides it, so a video that stops being available does
  // not make it flicker.
  if (TresureActive && TresureActive->activeSelf()) return;
  const double elapsed =
      static_cast<double>(engine().clock().NowTicks() - profile.tresureBoxOpendTicks) / engine::kTicksPerSecond;
  // If the clock was set back, elapsed is negative and this exceeds the whole period, so the
  // countdown shows its full minutes.
  const double remaining = kTresureBoxPeriodSeconds - elapsed;
  SetShown(TresureActive, false);
  SetShown(TresureDisactive, true);
  SetShown(RemainHourTresureError, false);
  if (remaining >= kCountdownShownFromSeconds) {
    SetShown(RemainHourLoading, false);
    SetShown(RemainHourTresureSorosoro, false);
    if (RemainHourTresure) {
      RemainHourTresure->node().SetActive(true);
      RemainHourTresure->SetText(FillMinutes(countdownTemplate_, MinutesLeft(elapsed)));
    }
  } else if (remaining >= 1) {
    // From one second up to kCountdownShownFromSeconds no number is shown. Below one second the
    // box counts as due.
    SetShown(RemainHourLoading, false);
    SetShown(RemainHourTresure ? &RemainHourTresure->node() : nullptr, false);
    SetShown(RemainHourTresureSorosoro, true);
  } else if (RewardedAdController::CanShowAd()) {
    SetShown(TresureActive, true);
    SetShown(TresureDisactive, false);
    SetShown(RemainHourLoading, false);
    SetShown(RemainHourTresure ? &RemainHourTresure->node() : nullptr, false);
    SetShown(RemainHourTresureSorosoro, false);
  } else {
    // The box is due but no video is ready yet: say it is being prepared, not "0 minutes".
    SetShown(RemainHourTresure ? &RemainHourTresure->node() : nullptr, false);
    SetShown(RemainHourTresureSorosoro, false);
    SetShown(RemainHourLoading, true);
  }
}

void TitleManager::ClickShowRewardVideo() {
  if (Changer().IsChanging()) return;
  SetShown(TresureActive, false);
  SetShown(TresureDisactive, true);
  engine::NodeRef self = node().Ref();
  engine::Engine* owner = &engine();
  RewardedAdController::ShowAd([this, self, owner] {
    auto profile = store::UserInfo::TryInstance();
    if (!profile) {
      // Neither the coins nor the opening time have changed at this point, so the box remains due.
      engine::Log::Error("TitleManager: the treasure cannot be paid: " + profile.message());
      return;
    }
    (*profile)->coinCount += kTresureBoxReward;
    (*profile)->tresureBoxOpendTicks = owner->clock().NowTicks();
    SaveProfile("treasure box");
    // The reward is booked in the profile by now, whether or not the player is still on the title.
    // The rest touches the title's own nodes and needs them alive.
    if (!self.Alive()) return;
    RefreshCoins();
    // While the box is active UpdateTresureBox returns early, so it must be hidden for the new
    // countdown to appear.
    SetShown(TresureActive, false);
  });
}

// The ticks mark the start of an unlock. Hours are compared as fractions, and exactly kUnlockHours
// already counts as expired.
bool TitleManager::UnlockExpired(int64_t unlockTicks) const {
  const double hours = static_cast<double>(engine().clock().NowTicks() - unlockTicks) / engine::kTicksPerHour;
  return hours >= kUnlockHours;
}

// A change under way is checked here too, because SceneChanger would refuse a second change but
// not stop the coin window from opening.
void TitleManager::ClickBattleRoyalButton() {
  auto profile = store::UserInfo::TryInstance();
  if (!profile || Changer().IsChanging()) return;
  if (UnlockExpired((*profile)->BattleRoyalUnlockTicks)) {
    if (BattleRoyalNeedsCoinWindow) BattleRoyalNeedsCoinWindow->Show();
    return;
  }
  Changer().GoToBattleRoyalCharaSelect();
}

void TitleManager::ClickStrategyButton() {
  auto profile = store::UserInfo::TryInstance();
  if (!profile || Changer().IsChanging()) return;
  // Tested before the unlock, so nobody is asked to pay coins for a mode that only shows the
  // coming-soon screen.
  if (engine().scenes().IsPlaceholder(scene::StrategyBattleSelect)) {
    Changer().ChangeTo(scene::StrategyBattleSelect);
    return;
  }
  if (UnlockExpired((*profile)->StrategyUnlockTicks)) {
    if (StrategyNeedsCoinWindow) StrategyNeedsCoinWindow->Show();
    return;
  }
  engine::Engine* owner = &engine();
  // Back from the team selection goes straight to the title, as if the player never left.
  Changer().GoToStrategyBattleSelectManager(nullptr, nullptr, {}, {}, [owner] {
    if (Status loaded = owner->scenes().Load(scene::Title); !loaded) engine::Log::Error(loaded.message());
  });
}

void TitleManager::ClickStrategyOnlineButton() {
  auto profile = store::UserInfo::TryInstance();
  if (!profile || Changer().IsChanging()) return;
  if (engine().scenes().IsPlaceholder(scene::StrategyBattleOnlineTitle)) {
    Changer().ChangeTo(scene::StrategyBattleOnlineTitle);
    return;
  }
  // Each mode has its own unlock time and coin window, so unlocking one leaves the others as they
  // were.
  if (UnlockExpired((*profile)->StrategyOnlineUnlockTicks)) {
    if (StrategyOnlineNeedsCoinWindow) StrategyOnlineNeedsCoinWindow->Show();
    return;
  }
  engine::Engine* owner = &engine();
  Changer().GoToStrategyBattleOnlineTitle([owner] { SceneChanger::Of(*owner).GoToTitle(); });
}

void TitleManager::ChangeSelectLang() {
  if (Changer().IsChanging()) return;
  auto profile = store::UserInfo::TryInstance();
  if (!profile) return;
  // Stored in the profile before the reload, because the new title's Start sets the language from
  // there.
  const core::LANGUAGE next = core::translation::NextLanguage((*profile)->language);
  (*profile)->language = next;
  SaveProfile("language switched");
  core::translation::SetSelectLang(next);
  // Reloaded directly: a language switch is not a visit to another scene.
  Changer().ChangeTo(scene::Title);
}

void TitleManager::ClickRankingButton() {
  auto profile = store::UserInfo::TryInstance();
  if (!profile || Changer().IsChanging()) return;
  const int best = (*profile)->strategyBattleOnlineData.GetHiScore();
  // Without a gauntlet played there is nothing to report: a 0 would rank the player on the board.
  LeaderBoardManager& board = LeaderBoardManager::Of(engine());
  // With no services installed even a score of 0 goes on to the call below.
  if (best <= 0 && board.Services()) {
    board.Services()->ShowBoard(board.LeaderboardId());
    return;
  }
  ui::Button* button = rankingButton;
  // The answers may arrive after the title is gone. The button is a raw pointer, so each callback
  // asks this reference first and touches the button only while the node lives.
  engine::NodeRef self = node().Ref();
  board.PostAndShowLeaderBoard(
      best,
      [button, self] {
        if (self.Alive() && button) button->interactable = false;
      },
      [button, self] {
        if (self.Alive() && button) button->interactable = true;
      },
      [button, self] {
        if (!self.Alive() || !button) return;
        button->interactable = true;
        // The label is not set back here, so it stays until the title is built again, while the
        // button can be pressed for another try.
        button->label = ui::MultilingualText{"エラー", "error"};
      });
}

void TitleManager::OnApplicationPause(bool paused) {
  // Resuming saves nothing; only going into pause does, and only with a profile that Start managed
  // to read.
  if (paused && profileLoaded_) SaveProfile("paused");
}

void TitleManager::OnApplicationQuit() {
  if (profileLoaded_) SaveProfile("quit");
}

}  // namespace doodle::shell
