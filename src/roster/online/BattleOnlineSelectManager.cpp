/*
 * Shows the entered characters page by page and looks for an online opponent for the one picked.
 * Start loads the list, Refresh replaces the visible page and InstantiatePage builds its items in
 * steps. A pick goes from the rate lookup to SearchOpponent and on to Found, returning from the
 * store's callbacks to the main thread through callbacks_, which Update drains. These steps carry
 * the search number and stop when it no longer equals search_, which is how NotFound cuts off a
 * search that took too long.
 */
#include "roster/online/BattleOnlineSelectManager.h"

#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "roster/ChooseCharactor.h"
#include "roster/Pager.h"
#include "sceneutil/Layout.h"
#include "sceneutil/Staggered.h"
#include "shell/CharaDetailInterface.h"
#include "shell/SceneChanger.h"
#include "store/Repository.h"

namespace doodle::roster {

namespace layout = sceneutil::layout;

using shell::SceneChanger;
using store::Repository;

// The returned function holds no this, so a store callback may call it at any time. The actions
// posted may use this, since they run only when Update drains the queue.
std::function<void(std::function<void()>)> BattleOnlineSelectManager::Poster() const {
  std::weak_ptr<engine::MainThreadQueue> weak = callbacks_;
  return [weak](std::function<void()> action) {
    if (auto queue = weak.lock()) queue->Post(std::move(action));
  };
}

void BattleOnlineSelectManager::Start() {
  layout::SetActive(Loading, false);
  layout::SetActive(loadError, false);
  layout::SetOnClick(backButton, [this] { SceneChanger::Of(engine()).GoToTitle(); });
  layout::SetOnClick(entryButton, [this] { SceneChanger::Of(engine()).GoToBattleOnlineEntry(); });

  auto ids = Repository::GetChallangerIds();
  if (!ids) engine::Log::Error("online hub: the entered characters cannot be read: " + ids.message());
  for (const auto& id : ids ? *ids : std::vector<std::string>{}) {
    auto stored = Repository::GetCharactor(id);
    // Ids whose character is missing or unreadable are skipped, so the pointers in entered_ are
    // never null and InstantiatePage can use them unchecked.
    if (stored && *stored) entered_.push_back(*stored);
  }
  layout::SetActive(emptyText, entered_.empty());
  if (auto* control = layout::Component<Pager>(pager))
    control->Init(1, Pager::PageCount(entered_.size()), [this](int page) { Refresh(page); });
  // Pages count from 1. The first one is built here, so it appears even without a pager component.
  Refresh(1);
}

void BattleOnlineSelectManager::Refresh(int page) {
  // The running build has to stop before the items go, or it would keep adding items of the old
  // page among the new ones.
  if (creation_) StopSequence(*creation_);
  creation_.reset();
  for (auto& item : items_)
    if (engine::Node* node = item.Get()) node->Destroy();
  items_.clear();
  const Pager::Slice shown = Pager::PageSlice(page, entered_.size());
  if (shown.count > 0) creation_ = StartSequence(InstantiatePage(shown.first, shown.count));
}

engine::Sequence BattleOnlineSelectManager::InstantiatePage(size_t first, size_t count) {
  engine::Engine* e = &engine();
  co_await sceneutil::MakeStaggered(count, Pager::kItemsPerFrame, [this, e, first](size_t k) {
    // Looked up again for each item, because the build spans frames and the parent may disappear
    // in between.
    engine::Node* parent = instantiateParent.Get();
    if (!parent) return false;
    // k counts within the page and first is the page's offset: with first 10, k 2 gives
    // entered_[12] and the name "Entered12".
    const size_t i = first + k;
    const core::CharactorPtr& c = entered_[i];
    auto& item = ChooseCharactor::Create(*parent, "Entered" + std::to_string(i));
    items_.push_back(item.node().Ref());
    // The two lookups below capture id and c by value, so their answers depend neither on this
    // screen nor on entered_.
    const std::string id = c->id;
    item.Init(
        c, [this](const core::CharactorPtr& chosen) { ifCharaGetThenGotoStandbyForOnline(chosen); },
        [e](const core::CharactorPtr& chosen, std::optional<int32_t> rate) {
          SceneChanger::Of(*e).AddSceneCharaDetail(shell::CharaDetailInterface::Create(chosen, rate));
        },
        [id](RateAndRankReceiver receive) {
          // A failed lookup does not call receive, so the item is told nothing instead of being
          // given a made-up rate or rank.
          Repository::CallbackRateRankFromRemote(id, [receive](Result<store::RateRank> got) {
            if (got) receive(got->rate, got->rank);
          });
        },
        [c](LikeCountReceiver receive) {
          Repository::CallbackUserRatingLikeFromRemote(c, [receive](Result<int64_t> likes) {
            if (likes) receive(*likes);
          });
        });
    return true;
  });
  // The build has run to its end, so Refresh has no sequence left to stop.
  creation_.reset();
}

void BattleOnlineSelectManager::Update(float) {
  callbacks_->Drain();
  if (!searching_) return;
  // Measured from the pick, so the rate lookup and the opponent query share the 15 seconds instead
  // of getting 15 each.
  const double waited = static_cast<double>(engine().clock().NowTicks() - searchStartTicks_) / engine::kTicksPerSecond;
  if (waited > kSearchTimeoutSeconds) {
    engine::Log::Warning("online hub: no answer to the opponent search in time");
    NotFound(search_, true);
  }
}

void BattleOnlineSelectManager::ifCharaGetThenGotoStandbyForOnline(const core::CharactorPtr& yourCharactor) {
  // One search at a time; the back button stays usable meanwhile.
  if (searching_ || !yourCharactor) return;
  searching_ = true;
  const uint64_t search = ++search_;
  searchStartTicks_ = engine().clock().NowTicks();
  layout::SetActive(loadError, false);
  layout::SetActive(Loading, true);
  auto post = Poster();
  // This copy of the pointer is captured by the callbacks and keeps the character alive until they
  // have run.
  core::CharactorPtr yours = yourCharactor;
  Repository::CallbackRateRankFromRemote(yours->id, [this, post, search, yours](Result<store::RateRank> got) {
    if (!got) {
      engine::Log::Warning("online hub: the rate of " + yours->id + " cannot be read: " + got.message());
      // Posted instead of called directly, because NotFound changes nodes and search state that
      // belong to the main thread.
      return post([this, search] { NotFound(search, true); });
    }
    // The opponent query draws from the global generator: ask it from the main thread.
    post([this, search, yours, rate = got->rate] { SearchOpponent(search, yours, rate); });
  });
}

void BattleOnlineSelectManager::SearchOpponent(uint64_t search, const core::CharactorPtr& yours, int32_t yourRate) {
  // The search may have timed out between the post and this call; then no opponent query is sent.
  if (search != search_ || !searching_) return;
  auto post = Poster();
  Repository::CallbackCharactorFromRemoteNearRate(
      yours->id, yourRate, [this, post, search, yours, yourRate](Result<store::NearRateOpponent> got) {
        if (!got) {
          engine::Log::Warning("online hub: the opponent search failed: " + got.message());
          return post([this, search] { NotFound(search, true); });
        }
        post([this, search, yours, yourRate, opponent = std::move(*got)] { Found(search, yours, yourRate, opponent); });
      });
}

void BattleOnlineSelectManager::Found(uint64_t search, const core::CharactorPtr& yours, int32_t yourRate,
                                      store::NearRateOpponent opponent) {
  if (search != search_ || !searching_) return;
  // An answer without a character, without an id or with the player's own character counts as no
  // opponent.
  if (!opponent.charactor || opponent.charactor->id.empty() || opponent.charactor->id == yours->id)
    return NotFound(search);
  // Characters and rates are passed in the same order, the player's first. If the scene change is
  // refused, the search ends in NotFound, so the loading panel does not stay up.
  if (!SceneChanger::Of(engine()).GoToBattleStandBy(core::Const::BattleType::VsOnline, {yours, opponent.charactor},
                                                    {yourRate, opponent.rate}))
    NotFound(search);
}

// Only the current search can end here, and only once. If search 1 times out, search_ becomes 2,
// so its late answer fails the check, and the next pick runs as 3.
void BattleOnlineSelectManager::NotFound(uint64_t search, bool offline) {
  if (search != search_ || !searching_) return;
  layout::SetText(loadErrorText,
                  offline ? engine::ui::MultilingualText{"オフラインです。あとで もういちど どうぞ。",
                                                         "You are offline. Please try again later."}
                          : engine::ui::MultilingualText{"あいてが みつかりませんでした。もういちど どうぞ。",
                                                         "No opponent found. Please try again."});
  // Late answers of this search are dropped from now on.
  ++search_;
  searching_ = false;
  layout::SetActive(Loading, false);
  layout::SetActive(loadError, true);
}

}  // namespace doodle::roster
