// The repository's remote statics forward to the installed RemoteRepository.
#include "engine/Log.h"
#include "store/DeferredWorker.h"
#include "store/RemoteRepository.h"
#include "store/Repository.h"

namespace doodle::store {

namespace {

// Without an installed online store every call still completes once, off the caller's stack, on
// one thread that the end of the process waits for.
DeferredWorker& OfflineWorker() {
  // Built on the first offline call that carries a callback, so nothing is constructed while the
  // online store stays installed. The language runs this initialisation once even if two threads
  // arrive together.
  static DeferredWorker worker;
  return worker;
}

// True means the call is already dealt with and the caller must not touch remote. The template
// fits callbacks taking a Status as well as a Result of some type, because the same Error converts
// to each.
template <class Callback>
bool Missing(const std::shared_ptr<RemoteRepository>& remote, const Callback& callback) {
  if (remote) return false;
  engine::Log::Error("online store: not installed");
  // An empty std::function would throw when called, so it is filtered out before posting. The
  // lambda holds its own copy because the caller's callback may be gone by the time the worker
  // runs it.
  if (callback) OfflineWorker().Post([callback] { callback(Error{"the online store is not available"}); });
  return true;
}

}  // namespace

// With no online store this does nothing and logs nothing; the overload with done is the one that
// reports the outcome.
void Repository::MergeCharactorToRemote(const core::Charactor& charactor) {
  if (auto remote = RemoteRepository::Installed()) remote->MergeCharactorToRemote(charactor);
}

void Repository::MergeRateToRemote(const Rate& rate) {
  if (auto remote = RemoteRepository::Installed()) remote->MergeRateToRemote(rate);
}

void Repository::MergeCharactorToRemote(const core::Charactor& charactor, std::function<void(Status)> done) {
  // Holding the pointer in a local keeps the remote alive until the forwarded call returns, even
  // if it is uninstalled meanwhile.
  auto remote = RemoteRepository::Installed();
  // Missing takes done by reference and only copies it, so the move happens solely on the path
  // where Missing left it unused. The forwarders below rely on the same order.
  if (!Missing(remote, done)) remote->MergeCharactorToRemote(charactor, std::move(done));
}

void Repository::MergeRateToRemote(const Rate& rate, std::function<void(Status)> done) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, done)) remote->MergeRateToRemote(rate, std::move(done));
}

void Repository::RemoveCharactorToRemote(const core::Charactor& charactor) {
  if (auto remote = RemoteRepository::Installed()) remote->RemoveCharactorToRemote(charactor);
}

void Repository::CallbackRateRankFromRemote(const std::string& id, std::function<void(Result<RateRank>)> callback) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->CallbackRateRankFromRemote(id, std::move(callback));
}

void Repository::CallbackRankFromRemote(int32_t rate, std::function<void(Result<int32_t>)> callback) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->CallbackRankFromRemote(rate, std::move(callback));
}

void Repository::CallbackRandomCharactorsFromRemote(
    int getCount, std::function<void(Result<std::vector<core::CharactorPtr>>)> callback) {
  // Offline the callback gets an error, not an empty list, so a caller can tell an unavailable
  // store from one with no characters to offer.
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->CallbackRandomCharactorsFromRemote(getCount, std::move(callback));
}

void Repository::CallbackCharactorFromRemoteNearRate(const std::string& id, int32_t rate,
                                                     std::function<void(Result<NearRateOpponent>)> callback) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->CallbackCharactorFromRemoteNearRate(id, rate, std::move(callback));
}

void Repository::CallbackUserRatingLikeFromRemote(const core::CharactorPtr& charactor,
                                                  std::function<void(Result<int64_t>)> callback) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->CallbackUserRatingLikeFromRemote(charactor, std::move(callback));
}

void Repository::IncrementUserRatingLikeToRemote(const core::Charactor& charactor,
                                                 std::function<void(Status)> callback) {
  // Nothing is queued for later: offline, the like is dropped and the callback's error is the
  // caller's only cue to try again.
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->IncrementUserRatingLikeToRemote(charactor, std::move(callback));
}

void Repository::ReportCharactorToRemote(const core::Charactor& charactor, std::function<void(Status)> callback) {
  auto remote = RemoteRepository::Installed();
  if (!Missing(remote, callback)) remote->ReportCharactorToRemote(charactor, std::move(callback));
}

}  // namespace doodle::store
