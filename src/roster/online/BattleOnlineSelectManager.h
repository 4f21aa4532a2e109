#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"
#include "engine/SequenceRunner.h"
#include "store/RemoteRepository.h"

namespace doodle::roster {

// The online hub: the player's entered characters with their online rate, rank and likes.
// Selecting one searches an opponent near its rate and goes to the standby screen; every search
// ends there or at the error text, within kSearchTimeoutSeconds.
class BattleOnlineSelectManager : public engine::Behaviour {
 public:
  static constexpr double kSearchTimeoutSeconds = 15;

  void Start() override;
  void Update(float dt) override;

  void ifCharaGetThenGotoStandbyForOnline(const core::CharactorPtr& yourCharactor);
  bool IsSearching() const { return searching_; }
  const std::vector<core::CharactorPtr>& Entered() const { return entered_; }

  engine::NodeRef backButton, entryButton, instantiateParent, Loading, loadError, loadErrorText, pager, emptyText;

 private:
  void Refresh(int page);
  engine::Sequence InstantiatePage(size_t first, size_t count);
  void SearchOpponent(uint64_t search, const core::CharactorPtr& yours, int32_t yourRate);
  void Found(uint64_t search, const core::CharactorPtr& yours, int32_t yourRate, store::NearRateOpponent opponent);
  // offline: the store could not be asked, which the player is told instead of "no opponent".
  void NotFound(uint64_t search, bool offline = false);
  // Posts onto this screen's queue; dropped when the screen is gone.
  std::function<void(std::function<void()>)> Poster() const;

  std::shared_ptr<engine::MainThreadQueue> callbacks_ = std::make_shared<engine::MainThreadQueue>();
  std::vector<core::CharactorPtr> entered_;
  std::vector<engine::NodeRef> items_;
  std::optional<engine::SequenceId> creation_;
  bool searching_ = false;
  uint64_t search_ = 0;
  int64_t searchStartTicks_ = 0;
};

}  // namespace doodle::roster
