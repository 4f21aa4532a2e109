/*
 * Replays a posted duel from its seed and settles both ratings in the database. Settle starts four
 * reads, and whichever answers last runs finish, which parses the records, calls Run and compares
 * the winners. Only when they agree do two transactions start, one per rate, and the later of them
 * to complete calls done. The callbacks share their state through shared pointers, but the
 * database is held by reference, so it must outlive them.
 */
#include "server/DuelReferee.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "battle/rules/HeadlessBattle.h"
#include "core/Const.h"
#include "platform/Guid.h"
#include "store/Rate.h"
#include "store/RemoteCharactorRecord.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::server {

using store::DatabasePath;
using store::RemoteTreeLayout;

namespace {

// A missing rate counts as DefaultRate, so a character without one can still duel. Text that does
// not parse is an error, and the caller decides what to do with it.
Result<int32_t> StoredRate(const std::string& id, const std::optional<std::string>& json) {
  if (!json) return core::Const::DefaultRate;
  auto doc = platform::JsonDocument::Parse(*json, RemoteTreeLayout::kMaxRecordBytes);
  if (!doc) return Error{"the rate of " + id + " is damaged"};
  auto rate = store::Rate::FromJson(doc->Root());
  if (!rate) return Error{"the rate of " + id + " is damaged: " + rate.message()};
  return rate->rate;
}

// Everything the replay reads, gathered by four parallel reads.
struct Gathered {
  std::mutex lock;
  // One for each read that Settle starts: two characters and two rates. Adding or removing a read
  // means changing this number too, or finish runs too early or not at all.
  int left = 4;
  std::optional<std::string> records[2];
  std::optional<std::string> rates[2];
  std::string failure;
};

}  // namespace

// Every field is checked before the first is copied, so a Post returned from here has two
// different GUIDs and a winner of 0 or 1 that can be compared with the replay's.
Result<DuelReferee::Post> DuelReferee::ParsePost(const platform::JsonValue& root) {
  Post post;
  auto player = root.StringAt("player");
  auto opponent = root.StringAt("opponent");
  auto seed = root.Int32At("seed");
  auto winner = root.Int32At("winner");
  if (!player || !platform::IsGuid(*player)) return Error{"\"player\" is not a character id"};
  if (!opponent || !platform::IsGuid(*opponent)) return Error{"\"opponent\" is not a character id"};
  if (*player == *opponent) return Error{"a character cannot duel itself online"};
  if (!seed) return Error{"\"seed\" is not a 32-bit integer"};
  if (!winner || (*winner != 0 && *winner != 1)) return Error{"\"winner\" is neither 0 nor 1"};
  post.player = *player;
  post.opponent = *opponent;
  post.seed = *seed;
  post.winner = *winner;
  return post;
}

std::string DuelReferee::PostJson(const Post& post) {
  platform::JsonWriter w;
  w.StartObject().Key("player").String(post.player).Key("opponent").String(post.opponent);
  w.Key("seed").Int(post.seed).Key("winner").Int(post.winner).EndObject();
  return w.Take();
}

// The order of the arguments carries meaning: the player is index 0 in the fighters, the rates and
// the result, which is the numbering a Post uses for its winner.
DuelReferee::Replay DuelReferee::Run(const core::Charactor& player, const core::Charactor& opponent, int32_t seed,
                                     int32_t playerRate, int32_t opponentRate) {
  battle::BattleDef def;
  def.type = core::Const::BattleType::VsOnline;
  def.charactors = {std::make_shared<core::Charactor>(player), std::make_shared<core::Charactor>(opponent)};
  def.rates = {playerRate, opponentRate};
  engine::Random random(seed);
  battle::HeadlessBattle fight(std::move(def), false, random);
  const auto& result = fight.Run().GetDuelResult();
  Replay replay;
  if (!result) return replay;
  replay.winner = result->winner;
  for (int i = 0; i < 2; ++i) {
    replay.newRates[i] = result->rates.newRates[static_cast<size_t>(i)];
    replay.changes[i] = result->rates.changes[static_cast<size_t>(i)];
  }
  return replay;
}

void DuelReferee::Settle(store::RealtimeDatabase& database, Post post, int64_t nowTicks,
                         std::function<void(Outcome)> done) {
  auto gathered = std::make_shared<Gathered>();
  const std::string ids[2] = {post.player, post.opponent};
  // Runs once, after the fourth read has passed through the mutex in arrived, so it can read
  // gathered without locking it.
  auto finish = [&database, gathered, post, nowTicks, done] {
    if (!gathered->failure.empty()) return done({503, "the store failed: " + gathered->failure});
    core::CharactorPtr fighters[2];
    int32_t rates[2] = {0, 0};
    const std::string ids[2] = {post.player, post.opponent};
    for (int i = 0; i < 2; ++i) {
      if (!gathered->records[i]) return done({404, "the character " + ids[i] + " is not in the online pool"});
      auto parsed = store::RemoteCharactorRecord::Parse(ids[i], *gathered->records[i]);
      if (!parsed) return done({422, "the character " + ids[i] + " cannot fight: " + parsed.message()});
      fighters[i] = *parsed;
      auto rate = StoredRate(ids[i], gathered->rates[i]);
      if (!rate) return done({422, rate.message()});
      rates[i] = *rate;
    }
    const Replay replay = Run(*fighters[0], *fighters[1], post.seed, rates[0], rates[1]);
    if (replay.winner != post.winner)
      return done({409, "the replay of this duel disagrees: fighter " + std::to_string(replay.winner) +
                            " won, not fighter " + std::to_string(post.winner)});
    // Each new rate is the change applied to the rate stored now, so duels settled at the same time
    // by other instances are not lost.
    auto applied = std::make_shared<std::pair<std::mutex, int>>();
    // Counts the transactions still open; the mutex beside it also guards newRates and failed.
    applied->second = 2;
    auto newRates = std::make_shared<std::array<int32_t, 2>>();
    auto failed = std::make_shared<std::string>();
    for (int i = 0; i < 2; ++i) {
      const std::string id = ids[i];
      const int32_t change = replay.changes[i];
      database.RunTransaction(
          *DatabasePath::Of({RemoteTreeLayout::kRates, id}),
          [id, change, nowTicks](const std::optional<std::string>& current) -> std::optional<std::string> {
            auto rate = StoredRate(id, current);
            const int32_t base = rate ? *rate : core::Const::DefaultRate;
            platform::JsonWriter w;
            // If the replay gave +12 at a rate of 1000 and the stored rate is 1010 by now, 1022 is
            // written. The floor is 1: a rate of 5 with a change of -20 becomes 1, not -15.
            store::Rate(id, std::max(1, base + change), nowTicks).WriteJson(w);
            return w.Take();
          },
          [i, id, applied, newRates, failed, replay, done](Result<store::TransactionOutcome> outcome) {
            std::lock_guard lock(applied->first);
            if (!outcome) {
              *failed = outcome.message();
            } else if (outcome->value) {
              auto rate = StoredRate(id, outcome->value);
              (*newRates)[static_cast<size_t>(i)] = rate ? *rate : 0;
            }
            // The first transaction to complete leaves here; the second sees both results and
            // gives the one answer.
            if (--applied->second > 0) return;
            if (!failed->empty()) return done({503, "the store failed: " + *failed});
            platform::JsonWriter w;
            w.StartObject().Key("winner").Int(replay.winner).Key("rates").StartArray();
            w.Int((*newRates)[0]).Int((*newRates)[1]).EndArray().Key("changes").StartArray();
            // These are the replay's changes, so where the floor of 1 applied, the new rate moved
            // by less than the change shown.
            w.Int(replay.changes[0]).Int(replay.changes[1]).EndArray().EndObject();
            done({200, w.Take()});
          });
    }
  };
  auto arrived = [gathered, finish](Result<std::optional<std::string>> value, std::optional<std::string>* slot) {
    bool last = false;
    {
      std::lock_guard lock(gathered->lock);
      if (!value)
        gathered->failure = value.message();
      else
        *slot = std::move(*value);
      last = --gathered->left == 0;
    }
    // Called after the lock is released, because finish replays a whole fight and may call done.
    if (last) finish();
  };
  // Each slot points into gathered, which stays alive because the same callback holds a copy of
  // arrived.
  for (int i = 0; i < 2; ++i) {
    database.Get(*DatabasePath::Of({RemoteTreeLayout::kCharactors, ids[i]}),
                 [arrived, slot = &gathered->records[i]](auto value) { arrived(std::move(value), slot); });
    database.Get(*DatabasePath::Of({RemoteTreeLayout::kRates, ids[i]}),
                 [arrived, slot = &gathered->rates[i]](auto value) { arrived(std::move(value), slot); });
  }
}

}  // namespace doodle::server
