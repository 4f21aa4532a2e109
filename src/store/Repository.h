#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Charactor.h"
#include "engine/Clock.h"
#include "engine/MainThreadQueue.h"
#include "engine/Result.h"
#include "platform/PreferenceStore.h"
#include "store/CharaReleased.h"
#include "store/Rate.h"

namespace doodle::store {

struct RateRank;
struct NearRateOpponent;

// Removes a challenger's copy from the online store; the online store installs it.
using RemoteCharactorRemover = std::function<void(const core::CharactorPtr& charactor)>;

// The player's own characters, ratings, challengers and revealed values. The character and rate
// lists are parsed once and kept (the game is the folder's only writer); every change is durable
// when it returns. Records handed out are fresh copies. Main thread only.
class Repository {
 public:
  static constexpr const char* KEY_CHARACTOR = "charactor";
  static constexpr const char* KEY_RATE = "rate";
  static constexpr const char* KEY_CHARACTOR_ISONLIECHALLANGER = "challanger";
  static constexpr const char* KEY_CHARARELEASED = "charareleased";
  static constexpr const char* KEY_USERINFO = "userinfo";
  static constexpr int32_t DefaultRate = 1500;

  struct Services {
    std::shared_ptr<platform::PreferenceStore> store;
    std::shared_ptr<const engine::Clock> clock;
    // Damaged documents are copied under its corrupt/ folder before they are repaired.
    std::filesystem::path dataFolder;
    RemoteCharactorRemover removeCharactorToRemote;
  };

  // Installed once at start-up; installing again (tests) also forgets the loaded profile.
  static void Install(Services services);
  static void Uninstall();
  // The online store hooks itself in after the local store is installed.
  static void SetRemoteCharactorRemover(RemoteCharactorRemover remover);
  // Fails with a clear message when nothing is installed.
  static Result<std::shared_ptr<const Services>> Installed();

  static Result<std::vector<core::CharactorPtr>> GetCharactors();
  // nullptr when no stored character has that id.
  static Result<core::CharactorPtr> GetCharactor(std::string_view id);
  static Result<std::vector<core::CharactorPtr>> GetCharactorsSortedRate();
  // How many characters are stored, counting no further than `limit` (callers only ask "fewer
  // than N?"), without reading them when they are not loaded yet.
  static Result<size_t> CountCharactorsUpTo(size_t limit);
  // One stored character, each as likely as any other (nullptr when none is stored), reading only
  // that one when they are not loaded yet.
  static Result<core::CharactorPtr> GetRandomCharactor(const platform::PreferenceStore::Draw& draw);
  // Moves character and rate documents still stored whole to one row per entry; the game runs it
  // when it opens the store. Reads on their own convert too.
  static Status ConvertToRows();
  // Whether a stored character has exactly this picture, looked up without copying any record.
  static Result<bool> HasCharactorWithPicture(std::string_view base64image);
  // Reads the character and rate lists into memory now (behind a loading screen), so that a later
  // change in the middle of play does not pay for the first read.
  static Status WarmUp();
  static Status MergeCharactor(const core::CharactorPtr& charactor);
  // MergeCharactor without waiting for the disk, so finishing a drawing never holds up a frame: the
  // record is checked and every read sees it at once, and `durable` later runs once on the main
  // thread (posted to `queue`) with the outcome of the durable write. A failed write is logged and
  // taken back out of what reads see; with the queue gone, only the log learns of it. An error
  // returned means nothing was written and `durable` never runs.
  static Status MergeCharactor(const core::CharactorPtr& charactor, std::weak_ptr<engine::MainThreadQueue> queue,
                               std::function<void(Status)> durable);
  static Status RemoveCharactor(const core::CharactorPtr& charactor);

  static Result<std::vector<Rate>> GetRates();
  static Result<int32_t> GetRate(std::string_view id);
  // Every stored rate by id, read once (the first record of an id counts, as GetRate finds it).
  static Result<std::unordered_map<std::string, int32_t>> GetRatesById();
  static Status MergeRate(const Rate& rate);
  // A Rate stamped with the installed clock.
  static Result<Rate> NewRate(std::string id, int32_t rate);

  static Result<std::vector<std::string>> GetChallangerIds();
  static Status MergeChallangers(std::vector<std::string> challangerIds);
  static Status AddChallanger(std::string_view id);

  static Result<CharaReleased> GetCharaReleased();
  static Status MergeCharaReleased(const CharaReleased& chararelased);

  // The remote half (RemoteRepository, installed by the online store): asynchronous, each read and
  // transaction calls back exactly once on a database thread; see RemoteRepository.h.
  static void MergeCharactorToRemote(const core::Charactor& charactor);
  static void MergeRateToRemote(const Rate& rate);
  // Reporting variants: the callback runs once, on a database thread, with the write's outcome.
  static void MergeCharactorToRemote(const core::Charactor& charactor, std::function<void(Status)> done);
  static void MergeRateToRemote(const Rate& rate, std::function<void(Status)> done);
  static void RemoveCharactorToRemote(const core::Charactor& charactor);
  static void CallbackRateRankFromRemote(const std::string& id, std::function<void(Result<RateRank>)> callback);
  static void CallbackRankFromRemote(int32_t rate, std::function<void(Result<int32_t>)> callback);
  static void CallbackRandomCharactorsFromRemote(int getCount,
                                                 std::function<void(Result<std::vector<core::CharactorPtr>>)> callback);
  static void CallbackCharactorFromRemoteNearRate(const std::string& id, int32_t rate,
                                                  std::function<void(Result<NearRateOpponent>)> callback);
  static void CallbackUserRatingLikeFromRemote(const core::CharactorPtr& charactor,
                                               std::function<void(Result<int64_t>)> callback);
  static void IncrementUserRatingLikeToRemote(const core::Charactor& charactor, std::function<void(Status)> callback);
  static void ReportCharactorToRemote(const core::Charactor& charactor, std::function<void(Status)> callback);
};

}  // namespace doodle::store
