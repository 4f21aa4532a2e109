/*
 * Sends characters, ratings, duels, likes and reports to the online database and reads ranks,
 * opponents and random characters back. A fire-and-forget write goes through SendKept into the
 * outbox, then through SendWrite to the database, and its acknowledgement returns over the
 * main-thread queue; a write with a DoneCallback is not put in the outbox. Likes and reports go
 * through CountOnce, which repeats an unanswered request under the same request id. Callbacks that
 * need the repository hold it weakly, so they must cope with an answer that arrives after it is
 * gone.
 */
#include "store/RemoteRepository.h"

#include <atomic>
#include <limits>
#include <mutex>

#include "engine/Log.h"
#include "engine/Random.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "store/RemoteCharactorRecord.h"
#include "store/RemoteTreeLayout.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::store {

namespace {

using engine::Log;

// Stands in for a rating that is absent or unreadable when a player's rank is asked for; the log
// line in CallbackRateRankFromRemote spells the number out, so change both together.
constexpr int32_t kDefaultRate = 1500;

std::mutex g_installedMutex;
std::shared_ptr<RemoteRepository> g_installed;

// The id becomes a path segment, so it must be a GUID before any path is built from it. The
// message quotes at most 64 characters of a bad id, which keeps a huge one out of the log.
Result<DatabasePath> PathOf(std::string_view collection, std::string_view id) {
  if (!platform::IsGuid(id)) return Error{"character id \"" + std::string(id.substr(0, 64)) + "\" is not a GUID"};
  return DatabasePath::Of({collection, id});
}

Result<DatabasePath> CounterPathOf(std::string_view collection, std::string_view id, std::string_view counter) {
  auto path = PathOf(collection, id);
  if (!path) return path;
  return path->Child(counter);
}

// The member pointer selects which profile list grows, so likes and reports share this code. If
// the save fails, the id is still in the list in memory and only the log tells of it.
void AppendAndSave(std::vector<std::string> UserInfo::*list, const std::string& id, const char* what) {
  auto profile = UserInfo::TryInstance();
  if (!profile) {
    Log::Error(std::string("online store: cannot note the ") + what + " of " + id + ": " + profile.message());
    return;
  }
  ((*profile)->*list).push_back(id);
  if (auto s = UserInfo::Save(); !s)
    Log::Error(std::string("online store: cannot save the ") + what + ": " + s.message());
}

std::string RateJson(const Rate& rate) {
  platform::JsonWriter w;
  rate.WriteJson(w);
  return w.Take();
}

}  // namespace

// State shared by all requests of one random fetch and kept alive by their callbacks. The lock
// guards everything that answers change except `pending`, which is atomic because it is lowered
// before the lock is taken. `calledBack` is set under the lock by whichever answer ends the fetch,
// so later ones stay silent.
struct RemoteRepository::RandomFetch {
  std::mutex lock;
  std::vector<core::CharactorPtr> collected;
  size_t getCount = 0;
  CharactorsCallback callback;
  std::atomic<int> pending{0};
  bool calledBack = false;
  int attemptsLeft = 0;
  int answers = 0;
  int failures = 0;
  std::string lastError;
};

// The constructor is private, so make_shared cannot reach it. Instances must be owned by a
// shared_ptr, because the callbacks rely on weak_from_this. Hooks the caller has set are kept;
// only empty ones get the profile defaults.
std::shared_ptr<RemoteRepository> RemoteRepository::Create(Services services) {
  if (!services.onLiked)
    services.onLiked = [](const std::string& id) { AppendAndSave(&UserInfo::userLikedCharactorIds, id, "like"); };
  if (!services.onReported)
    services.onReported = [](const std::string& id) { AppendAndSave(&UserInfo::reportedCharactorIds, id, "report"); };
  return std::shared_ptr<RemoteRepository>(new RemoteRepository(std::move(services)));
}

RemoteRepository::RemoteRepository(Services services)
    : services_(std::move(services)), outbox_(services_.outboxStore) {}

void RemoteRepository::Install(std::shared_ptr<RemoteRepository> repository) {
  // Deleting a challenger locally removes its online copy through this hook.
  if (repository)
    Repository::SetRemoteCharactorRemover([](const core::CharactorPtr& charactor) {
      if (charactor) Repository::RemoveCharactorToRemote(*charactor);
    });
  else
    Repository::SetRemoteCharactorRemover({});
  std::lock_guard lock(g_installedMutex);
  g_installed = std::move(repository);
}

// Returns a shared copy, so the caller's instance stays alive even if Install replaces it right
// after.
std::shared_ptr<RemoteRepository> RemoteRepository::Installed() {
  std::lock_guard lock(g_installedMutex);
  return g_installed;
}

// Outbox acknowledgements travel this way as well as the like and report notes. Without a queue
// the action is dropped, so a write that has landed stays in the outbox and is sent again by
// RetryOutbox.
void RemoteRepository::PostToMain(std::function<void()> action) {
  if (services_.mainThread)
    services_.mainThread->Post(std::move(action));
  else
    Log::Error("online store: no main-thread queue; dropping profile bookkeeping");
}

// With `reported` set, the caller hears the result and a failure is kept nowhere. Without it, the
// entry is expected to be in the outbox already: a failure just leaves it there, and a success
// removes it.
void RemoteRepository::SendWrite(RemoteOutbox::Entry entry, DoneCallback reported) {
  auto path = DatabasePath::Parse(entry.path);
  if (!path) {
    Log::Error("online store: not writing " + entry.path + ": " + path.message());
    // Deferred to the database instead of called here, so the caller's callback does not run
    // inside its own call.
    if (reported) services_.database->Defer([reported, e = path.error()] { reported(e); });
    return;
  }
  std::weak_ptr<RemoteRepository> weak = weak_from_this();
  auto done = [weak, entry, reported](Status s) {
    if (reported) {
      if (!s) Log::Warning("online store: writing " + entry.path + " failed (" + s.message() + ")");
      return reported(s);
    }
    if (!s) {
      Log::Warning("online store: writing " + entry.path + " failed (" + s.message() + "); kept for a retry");
      return;
    }
    // Only now may it leave the outbox; if the game is gone first, it is simply sent again.
    if (auto self = weak.lock())
      self->PostToMain([weak, entry] {
        // The outbox belongs to the main thread, hence the detour from the database's callback.
        // The repository is looked up again because it may go away while the action is queued. The
        // whole entry is passed, not only its path, so that a newer write of the same path can be
        // told apart.
        if (auto me = weak.lock()) me->outbox_.Acknowledge(entry);
      });
  };
  if (entry.json)
    services_.database->Set(*path, *entry.json, done);
  else
    services_.database->Remove(*path, done);
}

void RemoteRepository::SendKept(RemoteOutbox::Entry entry) {
  outbox_.Add(entry);
  SendWrite(std::move(entry));
}

void RemoteRepository::MergeCharactorToRemote(const core::Charactor& charactor) {
  auto path = PathOf(RemoteTreeLayout::kCharactors, charactor.id);
  if (!path) return Log::Error("online store: not uploading: " + path.message());
  SendKept({path->ToString(), charactor.ToJson()});
}

void RemoteRepository::MergeRateToRemote(const Rate& rate) {
  auto path = PathOf(RemoteTreeLayout::kRates, rate.id);
  if (!path) return Log::Error("online store: not writing the rate: " + path.message());
  SendKept({path->ToString(), RateJson(rate)});
}

void RemoteRepository::MergeCharactorToRemote(const core::Charactor& charactor, DoneCallback done) {
  auto path = PathOf(RemoteTreeLayout::kCharactors, charactor.id);
  if (!path) return services_.database->Defer([done, e = path.error()] { done(e); });
  // An older kept write of this path must go first. If a rating of 1500 were still waiting while
  // 1520 is written here, the next RetryOutbox would put 1500 back.
  outbox_.Forget(path->ToString());
  SendWrite({path->ToString(), charactor.ToJson()}, std::move(done));
}

void RemoteRepository::MergeRateToRemote(const Rate& rate, DoneCallback done) {
  auto path = PathOf(RemoteTreeLayout::kRates, rate.id);
  if (!path) return services_.database->Defer([done, e = path.error()] { done(e); });
  outbox_.Forget(path->ToString());
  SendWrite({path->ToString(), RateJson(rate)}, std::move(done));
}

void RemoteRepository::RemoveCharactorToRemote(const core::Charactor& charactor) {
  // The character and its rating are separate outbox entries, so if only one removal fails, only
  // that one is retried. A bad id stops in the first round, before anything is sent.
  for (auto collection : {RemoteTreeLayout::kCharactors, RemoteTreeLayout::kRates}) {
    auto path = PathOf(collection, charactor.id);
    if (!path) return Log::Error("online store: not removing: " + path.message());
    SendKept({path->ToString(), std::nullopt});
  }
}

void RemoteRepository::PostOnlineDuel(const std::string& player, const std::string& opponent,
                                      std::optional<int32_t> seed, int winner, const Rate& playerRate,
                                      const Rate& opponentRate) {
  // Without a seed the server cannot fight the duel again, so even there the two ratings are
  // written directly.
  if (services_.database->BackendName() != "server" || !seed) {
    MergeRateToRemote(playerRate);
    MergeRateToRemote(opponentRate);
    return;
  }
  // These ids go into the JSON body and not into a path, so PathOf never sees them and they are
  // checked here.
  if (!platform::IsGuid(player) || !platform::IsGuid(opponent))
    return Log::Error("online store: not posting a duel of " + player.substr(0, 64) + " and " + opponent.substr(0, 64));
  platform::JsonWriter w;
  w.StartObject().Key("player").String(player).Key("opponent").String(opponent);
  w.Key("seed").Int(*seed).Key("winner").Int(winner).EndObject();
  // Each post has a path of its own, so a failed one waits in the outbox beside the others; the
  // server counts a duel once however often it arrives.
  SendKept({"duels/" + platform::NewGuid(), w.Take()});
}

void RemoteRepository::RetryOutbox() {
  // Entries() returns a copy, so the loop does not depend on the stored list. SendWrite is used
  // instead of SendKept because the entries are already in the outbox; each leaves it only when
  // acknowledged.
  for (auto& entry : outbox_.Entries()) SendWrite(std::move(entry));
}

void RemoteRepository::KeepDamagedOutboxUnder(std::filesystem::path dataFolder,
                                              std::shared_ptr<const engine::Clock> clock) {
  outbox_.KeepDamagedUnder(std::move(dataFolder), std::move(clock));
}

// The rank is the number of stored ratings from `rate` upwards. With 1700, 1600 and 1500 stored,
// 1600 ranks 2, and two players sharing a rating share the rank.
void RemoteRepository::CountRank(int32_t rate, std::function<void(Result<int32_t>)> done) {
  auto query = DatabaseQuery::OrderByChild(std::string(RemoteTreeLayout::kRateChild)).StartAtValue(rate);
  services_.database->Count(*DatabasePath::Of({RemoteTreeLayout::kRates}), query,
                            [done = std::move(done)](Result<int64_t> count) {
                              if (!count) {
                                Log::Warning("task IsFaulted: " + count.message());
                                return done(count.error());
                              }
                              // The database counts in 64 bits and ranks have 32, so the count is
                              // capped instead of wrapping to a negative rank.
                              int64_t capped = std::min<int64_t>(*count, std::numeric_limits<int32_t>::max());
                              done(static_cast<int32_t>(capped));
                            });
}

void RemoteRepository::CallbackRankFromRemote(int32_t rate, RankCallback callback) {
  CountRank(rate, std::move(callback));
}

// Two requests in a row: the stored rating is fetched first, then CountRank counts from it. Only a
// failed request is an error; a player without a rating, or with a damaged one, is ranked at the
// default.
void RemoteRepository::CallbackRateRankFromRemote(const std::string& id, RateRankCallback callback) {
  auto path = PathOf(RemoteTreeLayout::kRates, id);
  if (!path) return services_.database->Defer([callback, e = path.error()] { callback(e); });
  std::weak_ptr<RemoteRepository> weak = weak_from_this();
  services_.database->Get(*path, [weak, id, callback](Result<std::optional<std::string>> stored) {
    if (!stored) {
      Log::Warning("task IsFaulted: " + stored.message());
      return callback(stored.error());
    }
    int32_t rate = kDefaultRate;
    if (*stored) {
      auto doc = platform::JsonDocument::Parse(**stored, RemoteTreeLayout::kMaxRecordBytes);
      auto parsed = doc ? Rate::FromJson(doc->Root()) : Result<Rate>(doc.error());
      if (parsed)
        rate = parsed->rate;
      else
        Log::Warning("online store: the rate of " + id + " is damaged (" + parsed.message() + "); counting 1500");
    }
    // The second request needs the repository, which may have gone during the first. The callback
    // is still owed its one answer, so it gets a failure.
    auto self = weak.lock();
    if (!self) return callback(Error{"the online store was closed"});
    self->CountRank(rate, [rate, callback](Result<int32_t> rank) {
      if (!rank) return callback(rank.error());
      callback(RateRank{rate, *rank});
    });
  });
}

// Starts one request per wanted character and lets OnRandomAnswer top up what is missing. Each
// request picks independently, so the result may hold the same character more than once.
void RemoteRepository::CallbackRandomCharactorsFromRemote(int getCount, CharactorsCallback callback) {
  auto fetch = std::make_shared<RandomFetch>();
  fetch->getCount = static_cast<size_t>(std::max(getCount, 0));
  fetch->callback = std::move(callback);
  // The budget covers the first batch and all top-ups: for 3 characters it is 5 * 3 + 5 = 20
  // requests. Wrap-around requests are not charged to it.
  fetch->attemptsLeft = kRandomAttemptsPerCharactor * static_cast<int>(fetch->getCount) + 5;
  if (fetch->getCount == 0) {
    return services_.database->Defer([fetch] { fetch->callback(std::vector<core::CharactorPtr>{}); });
  }
  // Held while the first batch goes out, so an early answer on a database thread waits until all
  // of it has been sent.
  std::lock_guard lock(fetch->lock);
  TopUp(fetch);
}

// Called with the fetch's lock held.
void RemoteRepository::TopUp(const std::shared_ptr<RandomFetch>& fetch) {
  // The min keeps the unsigned subtraction from wrapping. With 3 wanted and 1 collected, 2 more
  // are sent. Requests still in flight are not deducted, so more may arrive than needed;
  // OnRandomAnswer drops the surplus.
  size_t missing = fetch->getCount - std::min(fetch->getCount, fetch->collected.size());
  for (size_t i = 0; i < missing && fetch->attemptsLeft > 0; ++i) {
    --fetch->attemptsLeft;
    SendRandomRequest(fetch);
  }
}

void RemoteRepository::SendRandomRequest(const std::shared_ptr<RandomFetch>& fetch, bool fromFirst) {
  // Ids are GUIDs too, so the first id at or after a random GUID is a random character.
  auto query = fromFirst ? DatabaseQuery::OrderByKey().LimitToFirst(1)
                         : DatabaseQuery::OrderByKey().StartAtKey(platform::NewGuid()).LimitToFirst(1);
  // Counted before the query is sent, so that even an immediate answer finds its own request in
  // `pending`.
  fetch->pending.fetch_add(1);
  std::weak_ptr<RemoteRepository> weak = weak_from_this();
  services_.database->Query(*DatabasePath::Of({RemoteTreeLayout::kCharactors}), query,
                            [weak, fetch, fromFirst](Result<std::vector<DatabaseChild>> answer) {
                              auto self = weak.lock();
                              if (!self) {
                                fetch->pending.fetch_sub(1);
                                std::lock_guard lock(fetch->lock);
                                // Each request in flight ends up here once the repository is gone;
                                // the first reports the failure and the others find `calledBack`
                                // set.
                                if (fetch->calledBack) return;
                                fetch->calledBack = true;
                                fetch->callback(Error{"the online store was closed"});
                                return;
                              }
                              self->OnRandomAnswer(fetch, std::move(answer), fromFirst);
                            });
}

void RemoteRepository::OnRandomAnswer(const std::shared_ptr<RandomFetch>& fetch,
                                      Result<std::vector<DatabaseChild>> answer, bool fromFirst) {
  if (answer && answer->empty() && !fromFirst) {
    // Past the last id: the ids are taken as a ring, so the first one follows. With attempts
    // bounded, this is what keeps a small pool from coming back short; only an empty pool
    // answers this one empty too.
    std::lock_guard lock(fetch->lock);
    if (!fetch->calledBack) {
      // The new request is counted before the old one is taken off. The other way round, `pending`
      // could touch zero in between and another answer might end the fetch while this wrap-around
      // is still to come.
      SendRandomRequest(fetch, true);
      fetch->pending.fetch_sub(1);
      return;
    }
  }
  // fetch_sub returns the value before the subtraction: with 3 requests in flight it gives 3, so 2
  // others remain.
  int othersPending = fetch->pending.fetch_sub(1) - 1;
  // The result is settled under the lock but handed over after it is released, so a slow callback
  // does not hold up other answers to this fetch.
  std::optional<Result<std::vector<core::CharactorPtr>>> finished;
  {
    std::lock_guard lock(fetch->lock);
    if (!answer) {
      ++fetch->failures;
      fetch->lastError = answer.message();
      Log::Warning("task.IsFaulted: " + answer.message());
    } else {
      // An empty answer and one with a broken record count too: the database did respond, which
      // decides between a short list and an error at the end.
      ++fetch->answers;
      if (!answer->empty()) {
        const DatabaseChild& child = answer->front();
        auto charactor = RemoteCharactorRecord::Parse(child.key, child.json);
        if (!charactor)
          Log::Warning("online store: skipping a record: " + charactor.message());
        else if (fetch->collected.size() < fetch->getCount)
          fetch->collected.push_back(std::move(*charactor));
      }
    }
    if (fetch->calledBack) return;
    if (fetch->collected.size() >= fetch->getCount) {
      fetch->calledBack = true;
      finished = std::vector<core::CharactorPtr>(fetch->collected.begin(), fetch->collected.begin() + fetch->getCount);
    } else {
      // Tops up while one request may still be out, instead of waiting for the slowest. With 3
      // wanted and the second answer broken, 1 is collected and 1 is pending, so 2 more go out.
      if (othersPending <= 1) TopUp(fetch);
      // Read after TopUp, so requests it has just sent keep the fetch open.
      if (fetch->pending.load() == 0 && fetch->attemptsLeft == 0) {
        // Out of attempts: an empty or nearly empty pool gives what was found.
        fetch->calledBack = true;
        // Only a fetch in which every request failed is an error; a single answer, even an empty
        // one, makes it a possibly short list.
        if (fetch->answers == 0)
          finished = Result<std::vector<core::CharactorPtr>>(Error{"no random request succeeded: " + fetch->lastError});
        else
          finished = fetch->collected;
      }
    }
  }
  if (finished) fetch->callback(std::move(*finished));
}

namespace {

// A rating found near the asked one, with its character's record when it has one.
struct NearCandidate {
  Rate rate;
  std::optional<std::string> record;
};

// The rate records of a near-rate query, nearest first as far as the query's own order allows;
// broken ones are dropped with a log line each.
std::vector<NearCandidate> NearRateCandidates(std::vector<JoinedChild>& found, bool upward) {
  std::vector<NearCandidate> rates;
  for (auto& [child, record] : found) {
    // Shortened for the log lines only; the checks below use the full key.
    const std::string key = child.key.substr(0, 64);
    if (!platform::IsGuid(child.key)) {
      Log::Warning("online store: skipping the rate record " + key + ": its key is not a GUID");
      continue;
    }
    auto doc = platform::JsonDocument::Parse(child.json, RemoteTreeLayout::kMaxRecordBytes);
    auto parsed = doc ? Rate::FromJson(doc->Root()) : Result<Rate>(doc.error());
    if (!parsed) {
      Log::Warning("online store: skipping the rate record " + key + ": " + parsed.message());
      continue;
    }
    // PickNear compares this id with the asker's and parses the character under it, so it has to
    // agree with the key the record was stored under.
    if (parsed->id != child.key) {
      Log::Warning("online store: skipping the rate record " + key + ": its id \"" + parsed->id.substr(0, 64) +
                   "\" differs from its key");
      continue;
    }
    rates.push_back({std::move(*parsed), std::move(record)});
  }
  // Downward the answer is ascending: the two nearest come first in that order, then the rest
  // outward, so the usual case picks the same record as a two-record query would.
  if (!upward && rates.size() > 2) {
    // For ratings 1400, 1420, 1450, 1480 this gives 1450, 1480, 1420, 1400. The records are moved,
    // so `rates` must be replaced before it is used again.
    std::vector<NearCandidate> ordered(std::make_move_iterator(rates.end() - 2), std::make_move_iterator(rates.end()));
    for (auto it = rates.rbegin() + 2; it != rates.rend(); ++it) ordered.push_back(std::move(*it));
    rates = std::move(ordered);
  }
  return rates;
}

// The nearest candidate that is not the asker; a character that is gone (reported away) or
// broken is passed over for the next nearest rating.
NearRateOpponent PickNear(const std::string& id, const std::vector<NearCandidate>& candidates) {
  for (const auto& candidate : candidates) {
    // The asker's own rating usually lies within the queried range, since the search starts at
    // that very rating.
    if (candidate.rate.id == id) continue;
    if (!candidate.record) {
      Log::Message("online store: the rate " + candidate.rate.id + " has no character; looking further");
      continue;
    }
    auto charactor = RemoteCharactorRecord::Parse(candidate.rate.id, *candidate.record);
    if (!charactor) {
      Log::Warning("online store: skipping a record: " + charactor.message());
      continue;
    }
    return NearRateOpponent{std::move(*charactor), candidate.rate.rate};
  }
  // Finding nobody is a normal result with a null character, not a failure.
  return NearRateOpponent{};
}

}  // namespace

void RemoteRepository::CallbackCharactorFromRemoteNearRate(const std::string& id, int32_t rate,
                                                           NearRateCallback callback) {
  int direction = engine::Random::Global().Range(0, 2);
  // A rating of 1 or less searches from 50 instead; 2 and above are used as they are.
  int32_t q = rate <= 1 ? 50 : rate;
  auto query = DatabaseQuery::OrderByChild(std::string(RemoteTreeLayout::kRateChild));
  // Both limits keep the ratings closest to q: the first eight going up, or the last eight going
  // down. Only the drawn side is searched, so a top-rated player looking upward may get no
  // opponent.
  if (direction == 1)
    query.StartAtValue(q).LimitToFirst(kNearRateCandidates);
  else
    query.EndAtValue(q).LimitToLast(kNearRateCandidates);
  // The ratings and their characters in one request.
  services_.database->QueryJoined(*DatabasePath::Of({RemoteTreeLayout::kRates}), query,
                                  *DatabasePath::Of({RemoteTreeLayout::kCharactors}),
                                  [id, callback, direction](Result<std::vector<JoinedChild>> found) {
                                    if (!found) {
                                      Log::Warning("not found rates: " + found.message());
                                      return callback(found.error());
                                    }
                                    callback(PickNear(id, NearRateCandidates(*found, direction == 1)));
                                  });
}

// A null character and a counter that was never written both read as zero likes; a failed request
// or a malformed counter is an error.
void RemoteRepository::CallbackUserRatingLikeFromRemote(const core::CharactorPtr& charactor,
                                                        LikeCountCallback callback) {
  if (!charactor) return services_.database->Defer([callback] { callback(int64_t{0}); });
  auto path = CounterPathOf(KEY_USER_RATING, charactor->id, KEY_LIKE_COUNT);
  if (!path) return services_.database->Defer([callback, e = path.error()] { callback(e); });
  services_.database->Get(*path, [callback](Result<std::optional<std::string>> stored) {
    if (!stored) {
      Log::Warning("task IsFaulted: " + stored.message());
      return callback(stored.error());
    }
    if (!*stored) return callback(int64_t{0});
    auto count = RemoteTreeLayout::ParseCounter(**stored);
    if (!count) return callback(count.error());
    callback(*count);
  });
}

void RemoteRepository::IncrementUserRatingLikeToRemote(const core::Charactor& charactor, DoneCallback callback) {
  auto path = CounterPathOf(KEY_USER_RATING, charactor.id, KEY_LIKE_COUNT);
  if (!path)
    return services_.database->Defer([callback, e = path.error()] {
      if (callback) callback(e);
    });
  // The initializer follows the field order of CountRequest. A like carries no extra writes, so
  // its threshold is simply the largest value.
  CountOnce({"like",
             charactor.id,
             *path,
             std::numeric_limits<int64_t>::max(),
             {},
             services_.onLiked,
             std::move(callback),
             RequestIdFor("like:" + charactor.id),
             kCountAttempts});
}

void RemoteRepository::ReportCharactorToRemote(const core::Charactor& charactor, DoneCallback callback) {
  auto path = CounterPathOf(KEY_REPORT, charactor.id, KEY_REPORT_COUNT);
  if (!path)
    return services_.database->Defer([callback, e = path.error()] {
      if (callback) callback(e);
    });
  // The fourth report withdraws the character: moved aside in the same atomic step as the count.
  std::vector<ConditionalWrite> withdraw{
      {*DatabasePath::Of({KEY_REPORTED_CHARACTORS, charactor.id}), charactor.ToJson()},
      {*DatabasePath::Of({RemoteTreeLayout::kCharactors, charactor.id}), std::nullopt}};
  // The copy put aside is the caller's `charactor`, not the record read from the pool. The rating
  // is left in place, which is one way PickNear comes to meet a rating without a character.
  CountOnce({"report", charactor.id, *path, kReportsToWithdraw, std::move(withdraw), services_.onReported,
             std::move(callback), RequestIdFor("report:" + charactor.id), kCountAttempts});
}

// A like or report that ended without an answer keeps its request id, so the player's next press
// of the same button is the same request, never a second count. Requests in flight get their own.
std::string RemoteRepository::RequestIdFor(const std::string& what) {
  std::lock_guard lock(requestsMutex_);
  auto unanswered = pendingRequests_.find(what);
  if (unanswered == pendingRequests_.end()) return platform::NewGuid();
  std::string id = std::move(unanswered->second);
  // Taking the id out means a second press during this request gets a fresh one; CountOnce puts it
  // back if this request fails too.
  pendingRequests_.erase(unanswered);
  return id;
}

void RemoteRepository::CountOnce(CountRequest request) {
  std::weak_ptr<RemoteRepository> weak = weak_from_this();
  // Copied out first because the lambda below moves `request` away, and the order in which call
  // arguments are evaluated is not fixed.
  auto path = request.path;
  auto requestId = request.requestId;
  auto atLeast = request.atLeast;
  auto writes = request.writes;
  services_.database->IncrementOnce(
      path, requestId, 1, atLeast, std::move(writes),
      [weak, request = std::move(request)](Result<int64_t> count) mutable {
        auto self = weak.lock();
        // The counter is lowered before the test, so 3 attempts mean 3 sends: the first two
        // failures leave 2 and 1 and send again, the third leaves 0 and gives up.
        if (!count) {
          // The request may have counted with its answer lost: sending it again is safe.
          if (self && --request.attemptsLeft > 0) {
            Log::Warning("online store: the " + request.what + " of " + request.id + " got no answer (" +
                         count.message() + "); sending it again");
            return self->CountOnce(std::move(request));
          }
          Log::Warning("online store: the " + request.what + " of " + request.id + " failed: " + count.message());
          if (self) {
            std::lock_guard lock(self->requestsMutex_);
            // The key must be built exactly as the callers of RequestIdFor build theirs, \"like:\"
            // or \"report:\" plus the id, or the next press would not find it.
            self->pendingRequests_[request.what + ":" + request.id] = request.requestId;
          }
          if (request.callback) request.callback(count.error());
          return;
        }
        // The note waits for the main thread while the callback runs right here, so the callback
        // may run before the profile lists the id.
        if (self) self->PostToMain([note = request.note, id = request.id] { note(id); });
        if (request.callback) request.callback(Status{});
      });
}

}  // namespace doodle::store
