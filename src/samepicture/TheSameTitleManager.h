#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/Result.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/RewardedAd.h"

namespace doodle::samepicture {

// What the title reads and where it leads. Empty entries fall back: nothing stored, no
// advertisement, nowhere to go.
struct TheSameTitleHooks {
  std::function<Result<std::vector<core::CharactorPtr>>()> localCharas;
  // The online characters fetched last time (copies).
  std::function<std::vector<core::CharactorPtr>()> onlineCharas;
  // Keeps a new fetch in the profile and saves it.
  std::function<Status(std::vector<core::CharactorPtr>)> storeOnlineCharas;
  // Asks the online store for `count` random characters; the answer may come on another thread.
  std::function<void(int count, std::function<void(Result<std::vector<core::CharactorPtr>>)>)> fetchRandom;
  std::shared_ptr<shell::RewardedAd> rewarded;
  std::function<void()> goToTitle, goToPaint, goToTheSameGame, showLoading, hideLoading;
};

struct TheSameTitleObjects {
  engine::ui::Button* backButton = nullptr;
  engine::ui::Button* playButton = nullptr;
  engine::ui::Button* watchVideoButton = nullptr;
  engine::ui::Button* drawButton = nullptr;
  engine::ui::Button* localCharaUpButton = nullptr;
  engine::ui::Button* onlineCharaUpButton = nullptr;
  engine::ui::Text* localCharaCountText = nullptr;
  engine::ui::Text* onlineCharaCountText = nullptr;
  engine::ui::Text* storedOnlineText = nullptr;
  // What play still needs, or that it is ready.
  engine::ui::Text* hintText = nullptr;
  // How the last fetch went.
  engine::ui::Text* messageText = nullptr;
};

// The screen before a same-picture game: the 44 characters split between own and fetched ones,
// a rewarded video that fetches the online ones, drawing a new one, and play. Play needs the
// split covered and a pool of at least 11 different characters. A fetch that fails, takes more
// than kFetchTimeoutSeconds or comes back short keeps the characters fetched before.
class TheSameTitleManager : public engine::Behaviour {
 public:
  static constexpr int ALL_CHARA_COUNT = 44;
  static constexpr double kFetchTimeoutSeconds = 15;

  TheSameTitleManager(TheSameTitleHooks hooks, TheSameTitleObjects objects);

  void Start() override;
  void Update(float dt) override;

  void AddLocalCharaCount() { changeCharaCount(+1, -1); }
  void AddOnlineCharaCount() { changeCharaCount(-1, +1); }
  void WatchVideo();

  int LocalCharaCount() const { return localCharaCount_; }
  int OnlineCharaCount() const { return onlineCharaCount_; }
  bool IsFetching() const { return fetching_; }
  bool CanPlay() const;

 private:
  void resetCharaCount();
  void changeCharaCount(int localAdd, int onlineAdd);
  void refreshDisp();
  // The fewest fetched characters with which a game deals 11 different ones with the own ones.
  int LeastOnlineCount() const;
  void onEarnReward();
  void OnFetched(uint64_t fetch, int wanted, Result<std::vector<core::CharactorPtr>> received);
  void EndFetch();
  void Say(engine::ui::MultilingualText text, bool trouble);
  std::function<void(std::function<void()>)> Poster() const;

  TheSameTitleHooks hooks_;
  TheSameTitleObjects objects_;
  std::shared_ptr<engine::MainThreadQueue> callbacks_ = std::make_shared<engine::MainThreadQueue>();
  std::vector<core::CharactorPtr> local_;
  std::vector<core::CharactorPtr> online_;
  int localCharaCount_ = 0;
  int onlineCharaCount_ = 0;
  bool fetching_ = false;
  uint64_t fetch_ = 0;
  int64_t fetchStartTicks_ = 0;
};

}  // namespace doodle::samepicture
