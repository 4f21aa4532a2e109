/*
 * Runs the game as a state machine that moves from the opening through collecting and battle to
 * the result, driven by Step. Tap changes the board only while collecting: an atari stops the
 * clock and freezes all areas until the next deal, a miss locks one area. The areas hold the state
 * that displays read, and the presenter hears of the moments. The characters won while collecting
 * become the battle's fighters, and the battle's winner decides each area's result.
 */
#include "samepicture/TheSameGameRules.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "samepicture/TheSamePool.h"

namespace doodle::samepicture {

TheSameGameRules::TheSameGameRules(std::vector<core::CharactorPtr> pool, TheSameGamePresenter& presenter,
                                   Options options)
    : presenter_(presenter),
      random_(options.random ? *options.random : engine::Random::Global()),
      shuffle_(options.shuffle),
      pool_(TheSamePool::DistinctById(pool)),
      openingRemaining_(options.openingSeconds) {
  // Tested on the list without repeats, so 11 entries with two sharing an id count as 10.
  if (Status playable = TheSamePool::CheckPlayable(pool_); !playable) throw std::invalid_argument(playable.message());
}

// Handles one phase per call: a phase entered here gets its first time step in the next call.
void TheSameGameRules::Step(float dt) {
  switch (phase_) {
    case Phase::Opening:
      openingRemaining_ -= dt;
      if (openingRemaining_ <= 0) BeginCollecting();
      break;
    case Phase::Collecting:
      timer_.Step(dt);
      StepLocks(dt);
      // Counts the atari's show time, during which the collecting clock is paused; the new deal
      // resumes it.
      if (atariRemaining_ > 0) {
        atariRemaining_ -= dt;
        if (atariRemaining_ <= 0) DealNext();
      }
      // Time alone does not end the phase: while no area has won anything, play goes on past the
      // limit.
      if (timer_.IsEnd() && AnyWon()) EndCollecting();
      break;
    case Phase::NextBattle:
      phaseRemaining_ -= dt;
      if (phaseRemaining_ <= 0) StartBattle();
      break;
    case Phase::BattleIntro:
      phaseRemaining_ -= dt;
      if (phaseRemaining_ <= 0) {
        phase_ = Phase::Battle;
        // A presenter that answers at once can play the battle out inside this call; the result
        // still waits for the next Step.
        battle_->Begin();
      }
      break;
    case Phase::Battle:
      if (battle_->IsBattleEnd()) ShowResult();
      break;
    case Phase::Result: break;
  }
}

TheSameGameRules::TapOutcome TheSameGameRules::Tap(int areaIndex, int slot) {
  if (phase_ != Phase::Collecting || collectingOver_) return TapOutcome::Ignored;
  if (areaIndex < 0 || areaIndex >= PLAYER_AREA_COUNT) return TapOutcome::Ignored;
  Area& area = areas_[static_cast<size_t>(areaIndex)];
  // The slot is checked against the pictures really there, so an area without any takes no press.
  if (area.paused || slot < 0 || slot >= static_cast<int>(area.pictures.size())) return TapOutcome::Ignored;
  const DealtPicture& picture = area.pictures[static_cast<size_t>(slot)];
  if (picture.atari) {
    Atari(areaIndex);
    return TapOutcome::Atari;
  }
  Hazure(areaIndex, picture.charactor);
  return TapOutcome::Hazure;
}

void TheSameGameRules::BeginCollecting() {
  phase_ = Phase::Collecting;
  std::deque<Timer::Action> queue;
  // Each action captures its own number by value, and `this` stays valid because the rules cannot
  // be copied or moved.
  for (int number = kFirstCountDown; number >= 1; --number)
    queue.push_back([this, number] {
      for (Area& area : areas_) {
        area.countDownActive = true;
        area.countDownText = std::to_string(number);
        area.countDownPart = CountDownPart::CountDown;
      }
      presenter_.OnCountDown(number);
    });
  queue.push_back([] {});
  // Clears the number while an atari is shown; areas where the countdown has not begun are left
  // alone.
  auto onPause = [this] {
    for (Area& area : areas_)
      if (area.countDownActive) area.countDownPart = CountDownPart::Hidden;
  };
  auto onResume = [this] {
    for (Area& area : areas_)
      if (area.countDownActive) area.countDownPart = CountDownPart::CountDown;
  };
  timer_.StartTimer(GAME_LIMIT_SECOND, std::move(queue), onPause, onResume);
  DealNext();
}

void TheSameGameRules::DealNext() {
  auto deal = DealRound(pool_, random_);
  if (!deal) {
    engine::Log::Error("same-picture: no deal: " + deal.message());
    return;
  }
  ++roundCount_;
  currentAtari_ = deal->atari;
  for (int i = 0; i < PLAYER_AREA_COUNT; ++i) {
    Area& area = areas_[static_cast<size_t>(i)];
    area.pictures = std::move(deal->areas[static_cast<size_t>(i)]);
    ClearOverlay(area);
  }
  // Only after all areas have their new pictures and are unpaused does the clock run again.
  timer_.Resume();
  presenter_.OnDeal();
}

void TheSameGameRules::ClearOverlay(Area& area) {
  area.overlay = Overlay::None;
  area.overlayCharactor.reset();
  area.lockRemaining = 0;
  area.paused = false;
}

void TheSameGameRules::PauseAll() {
  for (Area& area : areas_) area.paused = true;
}

void TheSameGameRules::Atari(int winner) {
  timer_.Pause();
  for (int i = 0; i < PLAYER_AREA_COUNT; ++i) {
    Area& area = areas_[static_cast<size_t>(i)];
    // Ends miss locks too: an area with 4 seconds left to wait is free at the next deal, 3 seconds
    // from now.
    ClearOverlay(area);
    area.overlay = i == winner ? Overlay::Atari : Overlay::OthersAtari;
    area.overlayCharactor = currentAtari_;
    area.paused = true;
  }
  areas_[static_cast<size_t>(winner)].won.push_back(currentAtari_);
  atariRemaining_ = kAtariShowSeconds;
  presenter_.OnAtari(winner, currentAtari_);
}

// `charactor` refers into the area's pictures, which ClearOverlay leaves untouched, so it stays
// valid throughout.
void TheSameGameRules::Hazure(int index, const core::CharactorPtr& charactor) {
  Area& area = areas_[static_cast<size_t>(index)];
  ClearOverlay(area);
  area.overlay = Overlay::Hazure;
  area.overlayCharactor = charactor;
  area.paused = true;
  area.lockRemaining = HAZURE_WAIT;
  presenter_.OnHazure(index, charactor);
}

void TheSameGameRules::StepLocks(float dt) {
  for (Area& area : areas_) {
    // Areas frozen by an atari are skipped; only the next deal frees them.
    if (area.overlay != Overlay::Hazure) continue;
    area.lockRemaining -= dt;
    if (area.lockRemaining <= 0) ClearOverlay(area);
  }
}

bool TheSameGameRules::AnyWon() const {
  return std::any_of(areas_.begin(), areas_.end(), [](const Area& a) { return !a.won.empty(); });
}

void TheSameGameRules::EndCollecting() {
  phase_ = Phase::NextBattle;
  collectingOver_ = true;
  // Cancels a pending deal, which would otherwise belong to a board that is over.
  atariRemaining_ = 0;
  PauseAll();
  for (Area& area : areas_) area.countDownPart = CountDownPart::NextBattle;
  phaseRemaining_ = kNextBattleSeconds;
  presenter_.OnCollectingEnd();
}

void TheSameGameRules::StartBattle() {
  engine::Log::Message("battle");
  TheSameBattle::Areas won;
  for (int i = 0; i < PLAYER_AREA_COUNT; ++i) {
    Area& area = areas_[static_cast<size_t>(i)];
    // Copied, so the area keeps its own list of won characters.
    won[static_cast<size_t>(i)] = area.won;
    area.pictures.clear();
    area.overlay = Overlay::None;
    area.overlayCharactor.reset();
    area.countDownPart = CountDownPart::Hidden;
  }
  phase_ = Phase::BattleIntro;
  phaseRemaining_ = kBattleIntroSeconds;
  battle_ = std::make_unique<TheSameBattle>(won, presenter_, TheSameBattle::Options{&random_, shuffle_});
  // Comes after battle_ is set, since the presenter reads its fighters, and before Start puts out
  // the areas without any.
  presenter_.OnBattleStart();
  battle_->Start();
}

void TheSameGameRules::ShowResult() {
  phase_ = Phase::Result;
  winner_ = battle_->Winner();
  for (int i = 0; i < PLAYER_AREA_COUNT; ++i)
    areas_[static_cast<size_t>(i)].result = i == winner_ ? AreaResult::Win : AreaResult::Lose;
  presenter_.OnResult(winner_);
}

}  // namespace doodle::samepicture
