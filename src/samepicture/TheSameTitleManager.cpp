/*
 * Runs the title screen: it shows how the 44 characters split into own and online ones, fetches
 * online ones after a rewarded video and opens play when the pool suffices. The path of a fetch is
 * WatchVideo, onEarnReward, OnFetched and EndFetch, with callbacks passing through a queue that
 * Update drains. The split is not handed to the game; its online count sets how many characters a
 * fetch asks for. After a change to the counts or lists, refreshDisp must run to bring the buttons
 * and texts up to date.
 */
#include "samepicture/TheSameTitleManager.h"

#include <algorithm>
#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Palette.h"
#include "samepicture/TheSamePool.h"
#include "samepicture/TheSameRecordCheck.h"

namespace doodle::samepicture {

namespace ui = engine::ui;
namespace palette = engine::palette;

// The text pointers must all be set, as they are used without a check; the buttons may be null.
TheSameTitleManager::TheSameTitleManager(TheSameTitleHooks hooks, TheSameTitleObjects objects)
    : hooks_(std::move(hooks)), objects_(objects) {}

// Holds the queue weakly: an answer that comes after this screen is gone finds no queue and is
// dropped, so the `this` inside it is not used.
std::function<void(std::function<void()>)> TheSameTitleManager::Poster() const {
  std::weak_ptr<engine::MainThreadQueue> weak = callbacks_;
  return [weak](std::function<void()> action) {
    if (auto queue = weak.lock()) queue->Post(std::move(action));
  };
}

void TheSameTitleManager::Start() {
  engine().audio().PlayMusic("samepicture");
  if (hooks_.localCharas) {
    auto stored = hooks_.localCharas();
    // When reading fails, local_ stays empty and the screen still opens, asking for 44 online
    // characters.
    if (stored)
      local_ = std::move(*stored);
    else
      engine::Log::Error("same picture: the own characters cannot be read: " + stored.message());
  }
  if (hooks_.onlineCharas) online_ = hooks_.onlineCharas();
  // A missing button or an empty action is skipped, so the button simply gets no listener.
  auto click = [](ui::Button* button, std::function<void()> action) {
    if (button && action) button->AddListener(std::move(action));
  };
  click(objects_.backButton, hooks_.goToTitle);
  click(objects_.localCharaUpButton, [this] { AddLocalCharaCount(); });
  click(objects_.onlineCharaUpButton, [this] { AddOnlineCharaCount(); });
  click(objects_.watchVideoButton, [this] { WatchVideo(); });
  click(objects_.drawButton, hooks_.goToPaint);
  // The conditions are tested again at the click, not only when the button was last refreshed.
  click(objects_.playButton, [this] {
    if (CanPlay() && hooks_.goToTheSameGame) hooks_.goToTheSameGame();
  });
  objects_.messageText->SetText("");
  objects_.hintText->node().size.y = 96;
  // Needs local_ loaded, and refreshDisp needs the counts set here.
  resetCharaCount();
  refreshDisp();
}

void TheSameTitleManager::Update(float) {
  // Set anew each frame, because the advertisement can become ready or run out without any event
  // here.
  if (objects_.watchVideoButton)
    objects_.watchVideoButton->interactable = !fetching_ && hooks_.rewarded && hooks_.rewarded->CanShowAd();
  // Comes before the time check, so an answer already queued is taken even in the frame where the
  // time runs out.
  callbacks_->Drain();
  if (!fetching_) return;
  const double waited = static_cast<double>(engine().clock().NowTicks() - fetchStartTicks_) / engine::kTicksPerSecond;
  if (waited > kFetchTimeoutSeconds) {
    engine::Log::Warning("same picture: no answer from the online store in time");
    EndFetch();
    Say({"じかんぎれ。まえの キャラは そのままだよ", "No answer in time; your characters are kept."}, true);
  }
}

// The online count can go below zero: 30 own characters give 30 and 14, but 50 give 50 and -6.
void TheSameTitleManager::resetCharaCount() {
  localCharaCount_ = static_cast<int>(local_.size());
  onlineCharaCount_ = ALL_CHARA_COUNT - localCharaCount_;
}

// A step that leaves a sum other than 44 falls back to the opening split.
void TheSameTitleManager::changeCharaCount(int localAdd, int onlineAdd) {
  localCharaCount_ += localAdd;
  onlineCharaCount_ += onlineAdd;
  if (localCharaCount_ + onlineCharaCount_ != ALL_CHARA_COUNT) resetCharaCount();
  refreshDisp();
}

// Counts the different ids for the unluckiest shuffle, so readiness does not depend on which own
// characters are drawn.
bool TheSameTitleManager::CanPlay() const {
  const int maxLocal = static_cast<int>(local_.size());
  const int maxOnline = static_cast<int>(online_.size());
  return localCharaCount_ + onlineCharaCount_ == ALL_CHARA_COUNT && localCharaCount_ <= maxLocal &&
         onlineCharaCount_ <= maxOnline && TheSamePool::FewestDistinct(online_, local_) >= TheSamePool::kMinDistinctIds;
}

void TheSameTitleManager::refreshDisp() {
  const int maxLocal = static_cast<int>(local_.size());
  const int maxOnline = static_cast<int>(online_.size());
  if (objects_.playButton) objects_.playButton->interactable = CanPlay();
  if (objects_.localCharaUpButton) objects_.localCharaUpButton->interactable = localCharaCount_ < maxLocal;
  if (objects_.onlineCharaUpButton) objects_.onlineCharaUpButton->interactable = onlineCharaCount_ < ALL_CHARA_COUNT;
  objects_.localCharaCountText->SetText(std::to_string(localCharaCount_));
  objects_.onlineCharaCountText->SetText(std::to_string(onlineCharaCount_));
  objects_.storedOnlineText->SetText(ui::MultilingualText{"あつめた オンライン キャラ: " + std::to_string(maxOnline),
                                                          "Online characters fetched: " + std::to_string(maxOnline)});

  const size_t distinct = TheSamePool::FewestDistinct(online_, local_);
  const int leastOnline = LeastOnlineCount();
  ui::MultilingualText hint;
  // The first match wins: first a split that asks for more than is stored (24 chosen with 20
  // stored says 4 more), then an online count too low to reach 11, then stored lists with too few
  // different ids.
  if (onlineCharaCount_ > maxOnline) {
    const std::string more = std::to_string(onlineCharaCount_ - maxOnline);
    hint = {"オンライン キャラが あと " + more + "たい いるよ", more + " more online characters needed"};
  } else if (distinct < TheSamePool::kMinDistinctIds && onlineCharaCount_ < leastOnline) {
    // With many own characters the split opens at no online ones, yet a game deals only as many
    // own ones as online ones: "(now 0)" beside 50 stored characters would say nothing useful.
    const std::string least = std::to_string(leastOnline);
    hint = {"+1で オンラインを " + least + "いじょうに して あつめてね",
            "Make Online " + least + " or more with +1, then fetch them"};
  } else if (distinct < TheSamePool::kMinDistinctIds) {
    hint = {"ちがう キャラが 11たい いるよ（いま " + std::to_string(distinct) + "たい）",
            "A game needs 11 different characters (now " + std::to_string(distinct) + ")"};
  } else {
    hint = {"じゅんび OK！ 4にんで あそぼう", "Ready! Four players, one screen."};
  }
  objects_.hintText->SetText(hint);
  // Red says something is missing.
  objects_.hintText->color = CanPlay() ? palette::Forest : palette::Fire;
}

// Looks for the smallest n with n + min(n, own) of at least 11. With 50 own characters that is 6
// (6 + 6 = 12), with 3 it is 8 (8 + 3 = 11) and with none it is 11. It supposes that the fetched
// ones differ from each other and from the own ones.
int TheSameTitleManager::LeastOnlineCount() const {
  const int own = static_cast<int>(TheSamePool::DistinctById(local_).size());
  const int wanted = static_cast<int>(TheSamePool::kMinDistinctIds);
  int online = 0;
  while (online < ALL_CHARA_COUNT && online + std::min(online, own) < wanted) ++online;
  return online;
}

void TheSameTitleManager::WatchVideo() {
  if (fetching_ || !hooks_.rewarded) return;
  // The advertisement is asked for from the main thread, as the screen's next frame.
  callbacks_->Post([this] {
    // Asked again here, since the advertisement may have gone between the click and this frame.
    if (!hooks_.rewarded->CanShowAd()) return;
    auto post = Poster();
    // The reward goes through the queue too, so onEarnReward runs inside Update whichever thread
    // reports it.
    hooks_.rewarded->ShowAd([post, this] { post([this] { onEarnReward(); }); });
  });
}

void TheSameTitleManager::onEarnReward() {
  // A second reward during a fetch is ignored, so one fetch runs at a time.
  if (fetching_) return;
  // Kept with the request, because the +1 buttons can change the count before the answer comes.
  const int wanted = onlineCharaCount_;
  if (wanted <= 0 || !hooks_.fetchRandom) {
    Say({"オンラインが 0いかなので なにも あつめなかったよ", "Nothing fetched: Online is 0 or less."}, true);
    return;
  }
  fetching_ = true;
  // The number travels with the request and lets OnFetched tell this answer from one that was
  // given up.
  const uint64_t fetch = ++fetch_;
  fetchStartTicks_ = engine().clock().NowTicks();
  if (hooks_.showLoading) hooks_.showLoading();
  auto post = Poster();
  // The answer is only queued here, so even an immediate one is handled after this call has set
  // everything up.
  hooks_.fetchRandom(wanted, [post, this, fetch, wanted](Result<std::vector<core::CharactorPtr>> received) {
    post([this, fetch, wanted, received = std::move(received)]() mutable {
      OnFetched(fetch, wanted, std::move(received));
    });
  });
}

void TheSameTitleManager::OnFetched(uint64_t fetch, int wanted, Result<std::vector<core::CharactorPtr>> received) {
  if (fetch != fetch_ || !fetching_) return;  // timed out before
  // Ends the fetch before looking at the answer, so every way out below has already hidden the
  // loading screen.
  EndFetch();
  if (!received) {
    engine::Log::Warning("same picture: the fetch failed: " + received.message());
    Say({"とれなかったよ。まえの キャラは そのままだよ", "The fetch failed; your characters are kept."}, true);
    return;
  }
  auto playable = TheSameRecordCheck::KeepPlayable(std::move(*received));
  // A fetch counts whole or not at all, and only playable characters count: 14 asked, 14 received
  // and 2 refused makes 12, and the old list stays.
  if (static_cast<int>(playable.size()) < wanted) {
    const std::string got = std::to_string(playable.size()), asked = std::to_string(wanted);
    Say({asked + "たいの うち " + got + "たいしか こなかったよ。まえの キャラは そのまま",
         "Only " + got + " of " + asked + " came; your characters are kept."},
        true);
    return;
  }
  // A failed save is only logged; the screen goes on.
  if (hooks_.storeOnlineCharas)
    if (Status stored = hooks_.storeOnlineCharas(playable); !stored)
      engine::Log::Error("same picture: the fetched characters are not saved: " + stored.message());
  // Reads the list back, so the counts show what the store returns; without that hook the fetched
  // list is used directly.
  online_ = hooks_.onlineCharas ? hooks_.onlineCharas() : playable;
  Say({"オンライン キャラを " + std::to_string(playable.size()) + "たい あつめたよ！",
       std::to_string(playable.size()) + " online characters fetched!"},
      false);
  // Must come before the focus step, which relies on the play button's fresh state.
  refreshDisp();
  // The watched video's button is greyed now; the way on is Play.
  if (objects_.playButton && objects_.playButton->interactable) engine().focus().Focus(&objects_.playButton->node());
}

// Serves answers and timeouts alike. If fetch 1 times out, fetch_ becomes 2 and the next request
// gets 3, so a late answer numbered 1 no longer matches.
void TheSameTitleManager::EndFetch() {
  fetching_ = false;
  ++fetch_;  // a late answer of this fetch is dropped
  if (hooks_.hideLoading) hooks_.hideLoading();
}

void TheSameTitleManager::Say(ui::MultilingualText text, bool trouble) {
  objects_.messageText->SetText(std::move(text));
  objects_.messageText->color = trouble ? palette::Fire : palette::Ink;
  // The hint takes the whole panel until there is something to say under it.
  objects_.hintText->node().size.y = 48;
}

}  // namespace doodle::samepicture
