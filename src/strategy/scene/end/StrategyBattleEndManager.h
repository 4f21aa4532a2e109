#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/Sequence.h"
#include "shell/InterstitialAd.h"
#include "shell/RewardedAd.h"
#include "shell/ShareAllScenes.h"

namespace doodle::strategy {

// What one visit of the end screen shows and where its buttons lead.
struct StrategyEndSetup {
  using Winner = shell::ShareAllScenes::StrategyBattle::Winner;

  core::CharactorPtr leftBoss, rightBoss;
  // Five card members a side; missing sides fall back to the sample teams.
  std::vector<core::CharactorPtr> lefts, rights;
  Winner winner = Winner::winnerLeft;
  // A gauntlet win: suspend and next instead of back and the video.
  bool isOnline = false;
  std::function<void()> whenBattleEndBackButton;
  std::function<void()> suspend;
  std::function<void()> next;
  std::shared_ptr<shell::InterstitialAd> interstitial;
  std::shared_ptr<shell::RewardedAd> rewarded;
};

// The strategy battle's end screen: names the winner, shows the winner's team, rains the losers'
// pictures, shows a full-screen advertisement after its notice and then offers the way on.
class StrategyBattleEndManager : public engine::Behaviour {
 public:
  using Winner = StrategyEndSetup::Winner;
  static constexpr float kAdNoticeSeconds = 5;
  static constexpr int32_t kRewardCoins = 50;
  static constexpr size_t kMemberCount = 5;
  static inline StrategyBattleEndManager* instance = nullptr;

  void Init(StrategyEndSetup setup) { setup_ = std::move(setup); }

  void Awake() override { instance = this; }
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  void Back();
  void WatchRewardsVideo();
  void Suspend();
  void Next();

  bool LeftWon() const { return _winnterType == Winner::winnerLeft; }
  bool IsOnline() const { return _isOnline; }
  const std::vector<core::CharactorPtr>& Winners() const { return LeftWon() ? _lefts : _rights; }
  const core::CharactorPtr& WinnerBoss() const { return LeftWon() ? _leftBoss : _rightBoss; }
  // The other side's members followed by its boss.
  std::vector<core::CharactorPtr> Losers() const;
  float RemainSecond() const { return AdDispRemainSecond; }
  int DroppedCount() const { return dropped_; }
  bool Earned() const { return earned_; }

  // AdNotice is the notice's panel, hidden with it.
  engine::NodeRef TitleText, LeftBG, RightBG, AdNotice, AdNoticeText, BackButton, WinnerBossImage, LoserParent,
      _onlineSuspendButton, _onlineNextButton, RewardsVideoButton, EarnRewardsDisp;
  std::array<engine::NodeRef, kMemberCount> WinnerImages;

 private:
  void ReadSetup();
  void ShowTeams();
  // A team of fewer than five stands in the middle of the row.
  void CentreWinnerCards(size_t shown);
  void DropOneLoser();
  void Earn();
  // A button's first press turns it off, so a second press in the same frame leads nowhere.
  static bool TakePress(const engine::NodeRef& button);

  engine::Sequence FallingLosers();
  engine::Sequence AdNoticeCountdown();
  engine::Sequence RewardButtonCheck();

  StrategyEndSetup setup_;
  core::CharactorPtr _leftBoss, _rightBoss;
  std::vector<core::CharactorPtr> _lefts, _rights;
  std::function<void()> _whenBattleEndBackButton;
  bool _isOnline = false;
  Winner _winnterType = Winner::winnerLeft;
  float AdDispRemainSecond = kAdNoticeSeconds;

  // Losers whose picture could be made; the rain draws from these.
  std::vector<core::CharactorPtr> shownLosers_;
  int dropped_ = 0;
  bool earned_ = false;
  // The video's reward may be granted off the main thread: it waits here for the next frame.
  std::shared_ptr<engine::MainThreadQueue> rewards_ = std::make_shared<engine::MainThreadQueue>();
};

}  // namespace doodle::strategy
