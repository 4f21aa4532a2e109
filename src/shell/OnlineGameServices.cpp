/*
 * Signs the player in, reports scores and loads leaderboard pages through
 * store::RemoteLeaderboard, and opens the leaderboard scene. SignIn decides signedIn_, which
 * ReportScore requires, so it has to run first; LoadBoard needs just a repository. The store's
 * answers arrive in callbacks that hold copies of what they use rather than this object, and
 * standings are turned into shell types before being posted to the caller.
 */
#include "shell/OnlineGameServices.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/Guid.h"
#include "shell/SceneNames.h"
#include "store/RemoteLeaderboard.h"

namespace doodle::shell {
namespace {

LeaderboardEntry EntryOf(const store::LeaderboardStanding& standing) {
  return {standing.record.playerId, standing.record.name, standing.record.score, standing.rank};
}

}  // namespace

OnlineGameServices::OnlineGameServices(std::shared_ptr<store::RemoteRepository> repository, std::string playerId,
                                       std::string playerName, engine::Engine* engine, Post toMainThread)
    : repository_(std::move(repository)),
      playerId_(std::move(playerId)),
      playerName_(std::move(playerName)),
      engine_(engine),
      post_(std::move(toMainThread)) {}

// The returned pointer shares ownership with repository_ but points at its database. repository_
// must not be null here: ReportScore is covered by signedIn_, which is true only with a
// repository, and LoadBoard checks for itself.
std::shared_ptr<store::RealtimeDatabase> OnlineGameServices::Database() const {
  // Requests in flight keep the repository, and with it the database, alive.
  return std::shared_ptr<store::RealtimeDatabase>(repository_, &repository_->Database());
}

void OnlineGameServices::Configure() {
  engine::Log::Message("GameServices: leaderboards kept in the online store (" +
                       std::string(repository_ ? repository_->Database().BackendName() : "none") + ")");
}

void OnlineGameServices::SignIn(std::function<void(bool, std::string)> done) {
  signedIn_ = repository_ && platform::IsGuid(playerId_);
  std::string message = signedIn_ ? "signed in as " + playerId_
                                  : (repository_ ? "this device has no usable player id" : "no online store");
  if (done) post_([done, ok = signedIn_, message = std::move(message)] { done(ok, message); });
}

void OnlineGameServices::ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) {
  // Holds copies of post_ and done, not this, so the store may answer after the service object is
  // gone. A null done makes it do nothing.
  auto answer = [post = post_, done](bool ok) {
    if (done) post([done, ok] { done(ok); });
  };
  // The range is tested on the 64-bit value, before the cast to int32_t below could cut it:
  // 4294967301 would otherwise arrive as 5.
  if (!signedIn_ || score < 0 || score > store::RemoteLeaderboard::kMaxScore) {
    if (signedIn_) engine::Log::Warning("GameServices: the score " + std::to_string(score) + " is out of range");
    return answer(false);
  }
  // Without an engine the record carries time 0.
  const int64_t now = engine_ ? engine_->clock().NowTicks() : 0;
  store::RemoteLeaderboard::Report(Database(), boardId, {playerId_, playerName_, static_cast<int32_t>(score), now},
                                   [answer, boardId](Result<int32_t> best) {
                                     if (!best)
                                       engine::Log::Warning("GameServices: the report to \"" + boardId.substr(0, 64) +
                                                            "\" failed: " + best.message());
                                     answer(best.ok());
                                   });
}

void OnlineGameServices::ShowBoard(const std::string&) {
  // An already open board is left alone, so repeated calls do not stack copies of the scene.
  if (!engine_ || engine_->scenes().IsLoaded(scene::LeaderBoard)) return;
  if (Status loaded = engine_->scenes().Load(scene::LeaderBoard, engine::LoadMode::Additive); !loaded)
    engine::Log::Error("GameServices: " + loaded.message());
}

void OnlineGameServices::LoadBoard(const std::string& boardId, size_t topCount,
                                   std::function<void(Result<LeaderboardPage>)> done) {
  if (!repository_) {
    post_([done] { done(Error{"no online store"}); });
    return;
  }
  store::RemoteLeaderboard::Load(Database(), boardId, playerId_, topCount,
                                 [post = post_, done](Result<store::LeaderboardStandings> standings) {
                                   // Just a starting value; one of the branches below replaces it
                                   // with the store's error or the built page.
                                   Result<LeaderboardPage> page = Error{""};
                                   if (!standings) {
                                     page = standings.error();
                                   } else {
                                     LeaderboardPage built;
                                     for (const auto& s : standings->top) built.top.push_back(EntryOf(s));
                                     // own stays unset when the store returned no standing for
                                     // this player.
                                     if (standings->own) built.own = EntryOf(*standings->own);
                                     page = std::move(built);
                                   }
                                   post([done, page = std::move(page)] { done(page); });
                                 });
}

}  // namespace doodle::shell
