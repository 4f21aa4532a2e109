#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/Charactor.h"
#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/Result.h"
#include "platform/PreferenceStore.h"
#include "store/Rate.h"
#include "store/RealtimeDatabase.h"
#include "store/RemoteOutbox.h"

namespace doodle::store {

struct RateRank {
  int32_t rate = 0;
  int32_t rank = 0;
};

// An opponent near a rating; charactor is null when there is none.
struct NearRateOpponent {
  core::CharactorPtr charactor;
  int32_t rate = 0;
};

// The remote half of the repository: the only code that talks to the online pool. Writes are
// fire-and-forget (a failed one waits in the outbox); every read and transaction calls back
// exactly once, on a database thread, with its value or a failure the screen can show.
class RemoteRepository : public std::enable_shared_from_this<RemoteRepository> {
 public:
  static constexpr const char* KEY_USER_RATING = "user-ratings";
  static constexpr const char* KEY_REPORT = "report";
  static constexpr const char* KEY_REPORTED_CHARACTORS = "reported-charactors";
  static constexpr const char* KEY_LIKE_COUNT = "likeCount";
  static constexpr const char* KEY_REPORT_COUNT = "reportCount";
  static constexpr int32_t kReportsToWithdraw = 4;
  // A random fetch gives up after this many requests per wanted character (plus a few).
  static constexpr int kRandomAttemptsPerCharactor = 5;
  // How many ratings a near-rate search reads, so broken or withdrawn ones do not end it.
  static constexpr size_t kNearRateCandidates = 8;

  struct Services {
    std::shared_ptr<RealtimeDatabase> database;
    std::shared_ptr<engine::MainThreadQueue> mainThread;
    // Where failed writes wait; without one they are only logged.
    std::shared_ptr<platform::PreferenceStore> outboxStore;
    // Profile bookkeeping, run on the main thread; by default appends to the profile and saves it.
    std::function<void(const std::string& id)> onLiked;
    std::function<void(const std::string& id)> onReported;
  };

  static std::shared_ptr<RemoteRepository> Create(Services services);
  // The process-wide instance the repository facade uses; null uninstalls.
  static void Install(std::shared_ptr<RemoteRepository> repository);
  static std::shared_ptr<RemoteRepository> Installed();

  using RankCallback = std::function<void(Result<int32_t>)>;
  using RateRankCallback = std::function<void(Result<RateRank>)>;
  using CharactorsCallback = std::function<void(Result<std::vector<core::CharactorPtr>>)>;
  using NearRateCallback = std::function<void(Result<NearRateOpponent>)>;
  using LikeCountCallback = std::function<void(Result<int64_t>)>;
  using DoneCallback = std::function<void(Status)>;

  void MergeCharactorToRemote(const core::Charactor& charactor);
  void MergeRateToRemote(const Rate& rate);
  // The same writes reporting their end once, on a database thread; a failed one is not kept for a
  // retry, so the caller can act on the failure (the online entry charges only after both landed).
  void MergeCharactorToRemote(const core::Charactor& charactor, DoneCallback done);
  void MergeRateToRemote(const Rate& rate, DoneCallback done);
  void RemoveCharactorToRemote(const core::Charactor& charactor);
  // An online duel's end. The game server fights it again from its seed and writes both ratings
  // itself; the other backends take the two ratings as this device worked them out.
  void PostOnlineDuel(const std::string& player, const std::string& opponent, std::optional<int32_t> seed, int winner,
                      const Rate& playerRate, const Rate& opponentRate);

  void CallbackRateRankFromRemote(const std::string& id, RateRankCallback callback);
  void CallbackRankFromRemote(int32_t rate, RankCallback callback);
  void CallbackRandomCharactorsFromRemote(int getCount, CharactorsCallback callback);
  // The direction is drawn here, on the calling thread, from the global generator.
  void CallbackCharactorFromRemoteNearRate(const std::string& id, int32_t rate, NearRateCallback callback);
  void CallbackUserRatingLikeFromRemote(const core::CharactorPtr& charactor, LikeCountCallback callback);
  void IncrementUserRatingLikeToRemote(const core::Charactor& charactor, DoneCallback callback);
  void ReportCharactorToRemote(const core::Charactor& charactor, DoneCallback callback);

  // Sends the writes waiting in the outbox again (main thread; at start-up and now and then).
  void RetryOutbox();
  // Where a damaged stored outbox is copied before it is replaced.
  void KeepDamagedOutboxUnder(std::filesystem::path dataFolder, std::shared_ptr<const engine::Clock> clock);
  RealtimeDatabase& Database() { return *services_.database; }

 private:
  explicit RemoteRepository(Services services);
  struct RandomFetch;
  void TopUp(const std::shared_ptr<RandomFetch>& fetch);
  // `fromFirst`: the wrap-around request for the first id, sent when a random one landed past
  // the last id.
  void SendRandomRequest(const std::shared_ptr<RandomFetch>& fetch, bool fromFirst = false);
  void OnRandomAnswer(const std::shared_ptr<RandomFetch>& fetch, Result<std::vector<DatabaseChild>> answer,
                      bool fromFirst);
  void CountRank(int32_t rate, std::function<void(Result<int32_t>)> done);
  // A like or report: counted once per request id however often it is sent.
  struct CountRequest {
    std::string what, id;
    DatabasePath path;
    int64_t atLeast;
    std::vector<ConditionalWrite> writes;
    std::function<void(const std::string&)> note;
    DoneCallback callback;
    std::string requestId;
    int attemptsLeft;
  };
  static constexpr int kCountAttempts = 3;
  std::string RequestIdFor(const std::string& what);
  void CountOnce(CountRequest request);
  void SendWrite(RemoteOutbox::Entry entry, DoneCallback reported = {});
  // Fire-and-forget: stored in the outbox first, so no moment loses it.
  void SendKept(RemoteOutbox::Entry entry);
  void PostToMain(std::function<void()> action);

  Services services_;
  RemoteOutbox outbox_;
  std::mutex requestsMutex_;
  std::map<std::string, std::string> pendingRequests_;
};

}  // namespace doodle::store
