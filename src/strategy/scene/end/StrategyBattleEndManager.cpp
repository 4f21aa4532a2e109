/*
 * Drives the end screen from a setup that Init must hand over before Start. Start copies the setup
 * into members, fills in the teams and then launches three sequences that run side by side. One
 * rains the losers' pictures, one counts down to the advertisement and then reveals the buttons,
 * and one decides when the video button reacts to presses. The reward of a watched video travels
 * through a queue that Update drains, so the coins are paid on the main thread.
 */
#include "strategy/scene/end/StrategyBattleEndManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Geometry.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Image.h"
#include "sceneutil/Layout.h"
#include "store/UserInfo.h"
#include "strategy/StrategySamples.h"
#include "strategy/scene/end/Loser.h"

namespace doodle::strategy {

namespace layout = sceneutil::layout;
using engine::ui::MultilingualText;

namespace {

// The notice's seconds, rounded halves to even; the last frames may show 0.
std::string NoticeSeconds(float remain) { return std::to_string(static_cast<int>(std::nearbyint(remain))); }

// A null character clears the picture, which is how an empty place or an unusable character is
// shown.
void ShowPicture(const engine::NodeRef& ref, const core::CharactorPtr& chara) {
  if (auto* image = layout::Component<engine::ui::Image>(ref)) image->picture = chara ? chara->OmoteTexture() : nullptr;
}

// A character whose picture cannot be made is left out with a log line, never shown broken.
bool Ready(const core::CharactorPtr& chara) {
  if (!chara) return false;
  if (Status inited = chara->Init(); !inited) {
    engine::Log::Warning("strategy end: \"" + chara->name + "\" cannot be shown: " + inited.message());
    return false;
  }
  // Init can succeed and still leave no picture, so the texture is checked as well.
  return chara->OmoteTexture() != nullptr;
}

}  // namespace

void StrategyBattleEndManager::Start() {
  // Comes first because the title, the backgrounds and the teams below all read the members it
  // fills.
  ReadSetup();
  const MultilingualText name = _isOnline ? MultilingualText{"あなた", "You"}
                                          : (LeftWon() ? MultilingualText{"1P", "1P"} : MultilingualText{"2P", "2P"});
  layout::SetText(TitleText, MultilingualText{name.japanese + "の　しょうり！", name.english + " victory"});
  layout::SetActive(LeftBG, LeftWon());
  layout::SetActive(RightBG, !LeftWon());

  layout::SetOnClick(BackButton, [this] { Back(); });
  // The ways out stay hidden until AdNoticeCountdown has finished; their handlers are set up
  // already.
  layout::SetActive(BackButton, false);
  ShowTeams();

  layout::SetOnClick(RewardsVideoButton, [this] { WatchRewardsVideo(); });
  layout::SetActive(RewardsVideoButton, false);
  layout::SetActive(EarnRewardsDisp, false);
  layout::SetOnClick(_onlineSuspendButton, [this] { Suspend(); });
  layout::SetOnClick(_onlineNextButton, [this] { Next(); });
  layout::SetActive(_onlineSuspendButton, false);
  layout::SetActive(_onlineNextButton, false);

  StartSequence(FallingLosers());
  StartSequence(AdNoticeCountdown());
  StartSequence(RewardButtonCheck());
}

void StrategyBattleEndManager::ReadSetup() {
  StrategyBattleDef teams;
  teams.bossLeft = setup_.leftBoss;
  teams.bossRight = setup_.rightBoss;
  teams.charactorsLeft = setup_.lefts;
  teams.charactorsRight = setup_.rights;
  // Empty entries of a team that was never completed do not count as members.
  std::erase(teams.charactorsLeft, nullptr);
  std::erase(teams.charactorsRight, nullptr);
  if (teams.charactorsLeft.empty() || !teams.bossLeft || teams.charactorsRight.empty() || !teams.bossRight)
    engine::Log::Message("strategy end: opened without a whole battle's teams; the sample teams stand in");
  // Runs after the null entries are erased, so a side made up of nothing but empty places counts
  // as empty here.
  StrategySamples::FillMissingSides(teams);
  _leftBoss = teams.bossLeft;
  _rightBoss = teams.bossRight;
  _lefts = std::move(teams.charactorsLeft);
  _rights = std::move(teams.charactorsRight);
  _whenBattleEndBackButton = setup_.whenBattleEndBackButton;
  _isOnline = setup_.isOnline;
  // Anything but a left win counts as the right side's.
  _winnterType = setup_.winner == Winner::winnerLeft ? Winner::winnerLeft : Winner::winnerRight;
}

void StrategyBattleEndManager::ShowTeams() {
  // Losers are prepared once, here, so the rain can pick from the list without checking pictures
  // again. The boss is in the list too and is as likely to fall as a member.
  for (const core::CharactorPtr& chara : Losers())
    if (Ready(chara)) shownLosers_.push_back(chara);
  const core::CharactorPtr& boss = WinnerBoss();
  ShowPicture(WinnerBossImage, Ready(boss) ? boss : nullptr);
  const std::vector<core::CharactorPtr>& winners = Winners();
  for (size_t i = 0; i < WinnerImages.size(); ++i) {
    // Membership and picture are separate: a member whose picture cannot be made keeps its card
    // without a picture, while a place beyond the team loses the whole card.
    const bool member = i < winners.size();
    ShowPicture(WinnerImages[i], member && Ready(winners[i]) ? winners[i] : nullptr);
    // The card around an empty place goes too: a sample team has three members.
    if (engine::Node* image = WinnerImages[i].Get())
      if (engine::Node* card = image->parent()) card->SetActive(member);
  }
  CentreWinnerCards(std::min(winners.size(), WinnerImages.size()));
}

void StrategyBattleEndManager::CentreWinnerCards(size_t shown) {
  // A full row keeps the positions it was laid out with, and an empty team has nothing to place.
  if (shown == 0 || shown == WinnerImages.size()) return;
  engine::Node* first = WinnerImages[0].Get();
  engine::Node* second = WinnerImages[1].Get();
  if (!first || !second || !first->parent() || !second->parent() || !first->parent()->parent()) return;
  // The spacing is measured from the first two cards, so the row is expected to be evenly spaced.
  const float step = second->parent()->position.x - first->parent()->position.x;
  const float width = first->parent()->size.x;
  const float row = first->parent()->parent()->size.x;
  // Centres the block from the first card's left edge to the last one's right edge. With 3 cards
  // of width 80, a step of 100 and a row of 480, left is (480 - 200 - 80) / 2 = 100, so the cards
  // stand at 100, 200 and 300 and 100 stays free on the right.
  const float left = (row - (static_cast<float>(shown) - 1) * step - width) / 2;
  for (size_t i = 0; i < shown; ++i)
    if (engine::Node* image = WinnerImages[i].Get()) image->parent()->position.x = left + static_cast<float>(i) * step;
}

std::vector<core::CharactorPtr> StrategyBattleEndManager::Losers() const {
  std::vector<core::CharactorPtr> losers = LeftWon() ? _rights : _lefts;
  losers.push_back(LeftWon() ? _rightBoss : _leftBoss);
  return losers;
}

void StrategyBattleEndManager::Update(float) { rewards_->Drain(); }

void StrategyBattleEndManager::OnDestroy() {
  // Cleared only while it still points here, so destroying an old screen after a new one has
  // awoken does not lose the new one.
  if (instance == this) instance = nullptr;
}

engine::Sequence StrategyBattleEndManager::FallingLosers() {
  float elapsed = 0;
  float threshold = 0;
  while (true) {
    elapsed += engine().time().deltaTime;
    // The threshold starts at zero, so the first picture falls as soon as time advances. Each
    // later one waits a fresh random time of up to a second, and no more than one falls per frame.
    if (threshold < elapsed) {
      DropOneLoser();
      elapsed = 0;
      threshold = engine::Random::Global().Range(0.0f, 1.0f);
    }
    co_await engine::NextFrame{};
  }
}

void StrategyBattleEndManager::DropOneLoser() {
  engine::Node* parent = LoserParent.Get();
  // With no showable loser the rain stays empty; the check also keeps the pick below from indexing
  // an empty list.
  if (!parent || shownLosers_.empty()) return;
  const auto half = static_cast<int32_t>(engine::kCanvasWidth / 2);
  const int32_t x = engine::Random::Global().Range(-half, half);
  // The size is passed as the upper bound, so this relies on the integer Range leaving that bound
  // out.
  const auto pick = engine::Random::Global().Range(0, static_cast<int32_t>(shownLosers_.size()));
  Loser::Create(*parent, static_cast<float>(x)).Init(shownLosers_[static_cast<size_t>(pick)]->OmoteTexture());
  ++dropped_;
}

engine::Sequence StrategyBattleEndManager::AdNoticeCountdown() {
  while (AdDispRemainSecond > 0) {
    AdDispRemainSecond -= engine().time().deltaTime;
    const std::string seconds = NoticeSeconds(AdDispRemainSecond);
    layout::SetText(AdNoticeText, MultilingualText{seconds + "秒後に　広告が　流れます",
                                                   "Ad after " + seconds + " seconds will be played"});
    co_await engine::NextFrame{};
  }
  // Readiness is asked only after the notice has run out, which gives the advertisement the whole
  // countdown to load. Without one the sequence carries on, so the player is never left without
  // buttons.
  if (setup_.interstitial && setup_.interstitial->CanShowAd())
    setup_.interstitial->ShowAd();
  else
    engine::Log::Message("strategy end: no full-screen advertisement is ready; the buttons come without one");
  co_await engine::NextFrame{};
  layout::SetActive(AdNotice, false);
  if (_isOnline) {
    layout::SetActive(_onlineSuspendButton, true);
    layout::SetActive(_onlineNextButton, true);
  } else {
    layout::SetActive(BackButton, true);
    // An earned reward must not bring its button back.
    if (!earned_) layout::SetActive(RewardsVideoButton, true);
  }
}

// Governs whether the video button can be pressed, not whether it is visible, so it may appear
// before a video is ready. It asks once a second and ends as soon as it turns the button on, so it
// has to be started again after each press.
engine::Sequence StrategyBattleEndManager::RewardButtonCheck() {
  layout::SetInteractable(RewardsVideoButton, false);
  while (!earned_) {
    if (setup_.rewarded && setup_.rewarded->CanShowAd()) {
      layout::SetInteractable(RewardsVideoButton, true);
      co_return;
    }
    co_await engine::Seconds{1};
  }
}

bool StrategyBattleEndManager::TakePress(const engine::NodeRef& button) {
  auto* pressed = layout::Component<engine::ui::Button>(button);
  // The state is read before the button is turned off; a reference without a button component
  // counts as a valid press.
  if (pressed && !pressed->interactable) return false;
  layout::SetInteractable(button, false);
  return true;
}

void StrategyBattleEndManager::Back() {
  if (!TakePress(BackButton)) return;
  if (_whenBattleEndBackButton) _whenBattleEndBackButton();
}

void StrategyBattleEndManager::Suspend() {
  if (!TakePress(_onlineSuspendButton)) return;
  // Suspend and next exclude each other: whichever is pressed first turns the other off as well.
  layout::SetInteractable(_onlineNextButton, false);
  if (setup_.suspend) setup_.suspend();
}

void StrategyBattleEndManager::Next() {
  if (!TakePress(_onlineNextButton)) return;
  layout::SetInteractable(_onlineSuspendButton, false);
  if (setup_.next) setup_.next();
}

void StrategyBattleEndManager::WatchRewardsVideo() {
  if (earned_ || !TakePress(RewardsVideoButton)) return;
  // The video may have gone since the button was turned on. The press has already turned it off,
  // so polling restarts to bring it back.
  if (!setup_.rewarded || !setup_.rewarded->CanShowAd()) {
    StartSequence(RewardButtonCheck());
    return;
  }
  // The callback may arrive after this screen is gone. The screen owns the queue, so a failed lock
  // means there is nobody to pay, and the raw pointer is used only inside the posted call, which
  // Update runs while the screen still exists.
  std::weak_ptr<engine::MainThreadQueue> queue = rewards_;
  setup_.rewarded->ShowAd([queue, this] {
    if (auto alive = queue.lock()) alive->Post([this] { Earn(); });
  });
  // A video closed before its end pays nothing; the button comes back once the next one is ready.
  StartSequence(RewardButtonCheck());
}

void StrategyBattleEndManager::Earn() {
  if (earned_) return;
  // Set before the profile is looked up, so a repeated callback pays nothing more, and the offer
  // and its polling end even if the payment fails.
  earned_ = true;
  layout::SetActive(RewardsVideoButton, false);
  auto profile = store::UserInfo::TryInstance();
  if (!profile) {
    // No "+50" for coins that were never paid.
    engine::Log::Error("strategy end: the video's coins cannot be paid: " + profile.message());
    return;
  }
  (*profile)->coinCount += kRewardCoins;
  layout::SetActive(EarnRewardsDisp, true);
  // The coins are already in the profile and on display, so a failed save is only logged and they
  // are not taken back.
  if (Status saved = store::UserInfo::Save(); !saved)
    engine::Log::Error("strategy end: the video's coins were not saved: " + saved.message());
}

}  // namespace doodle::strategy
