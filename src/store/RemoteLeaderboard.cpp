/*
 * Keeps each player's best score on a board and reads back the head of the board together with one
 * player's place. Report offers a score inside a transaction, whose update step decides against
 * the stored entry whether to write. Load chains a query, a read and a count, collecting the
 * answer in one shared object until the callback takes it. Both decode stored entries with
 * ParseRecord, which refuses an entry that names another player or has a score out of range.
 */
#include "store/RemoteLeaderboard.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store {
namespace {

// Cuts at a character boundary, so a long name never ends in half a UTF-8 sequence.
std::string ClipName(std::string name) {
  if (name.size() <= RemoteLeaderboard::kMaxNameBytes) return name;
  // `end` is the first byte to be cut off. While that is a continuation byte, the cut moves back
  // to the start of its character: with a three-byte character in bytes 62 to 64, end goes from 64
  // to 62 and the whole character is dropped.
  size_t end = RemoteLeaderboard::kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  name.resize(end);
  return name;
}

// The result of Of is dereferenced unchecked, so a caller must have passed boardId through
// IsBoardId first, as Load does.
DatabasePath BoardPath(const std::string& boardId) {
  return *DatabasePath::Of({RemoteTreeLayout::kLeaderboards, boardId});
}

}  // namespace

Result<DatabasePath> RemoteLeaderboard::PathOf(std::string_view boardId, std::string_view playerId) {
  if (!RemoteTreeLayout::IsBoardId(boardId))
    return Error{"leaderboard id \"" + std::string(boardId.substr(0, 64)) + "\" is not usable"};
  if (!platform::IsGuid(playerId))
    return Error{"player id \"" + std::string(playerId.substr(0, 64)) + "\" is not a GUID"};
  return DatabasePath::Of({RemoteTreeLayout::kLeaderboards, boardId, playerId});
}

std::string RemoteLeaderboard::RecordJson(const LeaderboardRecord& record) {
  platform::JsonWriter w;
  w.StartObject();
  w.Key("playerId").String(record.playerId);
  w.Key("name").String(record.name);
  w.Key("score").Int(record.score);
  w.Key("lastupdatedTicks").Int64(record.lastupdatedTicks);
  w.EndObject();
  return w.Take();
}

Result<LeaderboardRecord> RemoteLeaderboard::ParseRecord(std::string_view playerId, std::string_view json) {
  auto doc = platform::JsonDocument::Parse(json, RemoteTreeLayout::kMaxScoreRecordBytes);
  if (!doc) return doc.error();
  auto root = doc->Root();
  if (!root.IsObject()) return Error{"a board entry should be an object"};
  LeaderboardRecord record;
  auto id = root.StringAt("playerId");
  if (!id) return id.error();
  if (*id != playerId) return Error{"the entry of " + std::string(playerId) + " names another player"};
  auto score = root.Int32At("score");
  if (!score) return score.error();
  // Report holds new scores to the same range, so an entry outside it was not written there.
  if (*score < 0 || *score > kMaxScore) return Error{"score " + std::to_string(*score) + " is out of range"};
  record.playerId = std::move(*id);
  record.score = *score;
  // Name and time are for show; a missing one reads as empty.
  if (auto name = root.StringAt("name")) record.name = ClipName(std::move(*name));
  if (auto ticks = root.Int64At("lastupdatedTicks")) record.lastupdatedTicks = *ticks;
  return record;
}

void RemoteLeaderboard::Report(std::shared_ptr<RealtimeDatabase> database, const std::string& boardId,
                               LeaderboardRecord record, ReportCallback done) {
  auto path = PathOf(boardId, record.playerId);
  // The action runs after this call has returned, so it carries its own copy of the error.
  if (!path) return database->Defer([done, e = path.error()] { done(e); });
  if (record.score < 0 || record.score > kMaxScore)
    return database->Defer([done, score = record.score] {
      done(Error{"score " + std::to_string(score) + " is out of range (0-" + std::to_string(kMaxScore) + ")"});
    });
  record.name = ClipName(std::move(record.name));
  // The update can run more than once and after this call has returned, so it works on copies and
  // changes none of them.
  const std::string playerId = record.playerId;
  const int32_t score = record.score;
  const std::string json = RecordJson(record);
  RealtimeDatabase& db = *database;
  // The completion holds `database` only to keep a reference to it until the answer has arrived.
  db.RunTransaction(
      *path,
      [playerId, score, json](const std::optional<std::string>& current) -> std::optional<std::string> {
        if (current) {
          // An equal score aborts too, so the entry keeps the time at which that score was first
          // reached. With 500 stored, a report of 500 writes nothing and 501 replaces the whole
          // entry.
          auto stored = ParseRecord(playerId, *current);
          // Only a better score replaces the entry; a damaged entry is replaced by the report.
          if (stored && stored->score >= score) return std::nullopt;
        }
        return json;
      },
      [database, playerId, done](Result<TransactionOutcome> outcome) {
        if (!outcome) return done(outcome.error());
        if (!outcome->value) return done(Error{"the board entry of " + playerId + " vanished"});
        // An aborted update also yields the value in the store, so both outcomes are read alike:
        // 300 offered against a stored 500 calls back 500.
        auto best = ParseRecord(playerId, *outcome->value);
        if (!best) return done(best.error());
        done(best->score);
      });
}

void RemoteLeaderboard::Load(std::shared_ptr<RealtimeDatabase> database, const std::string& boardId,
                             const std::string& playerId, size_t topCount, StandingsCallback done) {
  if (!RemoteTreeLayout::IsBoardId(boardId))
    return database->Defer(
        [done, boardId] { done(Error{"leaderboard id \"" + boardId.substr(0, 64) + "\" is not usable"}); });
  const DatabasePath board = BoardPath(boardId);
  // A larger topCount is lowered to the maximum, not refused.
  const size_t count = std::min(topCount, kMaxTopCount);
  auto byScore = DatabaseQuery::OrderByChild(std::string(RemoteTreeLayout::kScoreChild));
  // Lambdas kept in a std::function are copied with their captures; the pointer lets all copies
  // fill the same object.
  auto standings = std::make_shared<LeaderboardStandings>();
  // Top first, then the player's entry, then the count of better scores: each step starts in the
  // completion of the one before.
  auto findOwn = [database, board, playerId, byScore, standings, done]() {
    auto own = board.Child(playerId);
    // An empty or unusable player id is no error: the caller gets the top list without an own
    // place.
    if (playerId.empty() || !own || !platform::IsGuid(playerId)) return done(std::move(*standings));
    database->Get(*own, [database, board, playerId, byScore, standings, done](Result<std::optional<std::string>> got) {
      if (!got) return done(got.error());
      if (!*got) return done(std::move(*standings));
      auto record = ParseRecord(playerId, **got);
      if (!record) {
        engine::Log::Warning("leaderboard: the entry of " + playerId + " is damaged: " + record.message());
        return done(std::move(*standings));
      }
      // Scores are whole numbers, so "strictly better" becomes an inclusive bound one higher: for
      // 700 the count starts at 701. A double holds every such score exactly.
      const double better = static_cast<double>(record->score) + 1;
      database->Count(board, DatabaseQuery(byScore).StartAtValue(better),
                      [standings, record = std::move(*record), done](Result<int64_t> above) mutable {
                        if (!above) return done(above.error());
                        // Three better scores give rank 4. Players with equal scores get the same
                        // count and so the same rank.
                        standings->own = LeaderboardStanding{std::move(record), static_cast<int32_t>(*above + 1)};
                        done(std::move(*standings));
                      });
    });
  };
  // findOwn may call done directly, so it is deferred here to keep the answer off the caller's
  // stack.
  if (count == 0) return database->Defer(findOwn);
  database->Query(
      board, DatabaseQuery(byScore).LimitToLast(count),
      [standings, findOwn, done](Result<std::vector<DatabaseChild>> children) {
        if (!children) return done(children.error());
        int32_t position = 0;
        // The last entries of the order are the best ones but arrive ascending, so they are walked
        // from the back.
        for (auto it = children->rbegin(); it != children->rend(); ++it) {
          // Counted before the entry is decoded, so a damaged one still takes its place: if the
          // second of three different scores is skipped, the third keeps rank 3.
          ++position;
          auto record = ParseRecord(it->key, it->json);
          if (!record) {
            engine::Log::Warning("leaderboard: skipping the entry " + it->key.substr(0, 64) + ": " + record.message());
            continue;
          }
          auto& top = standings->top;
          // The list is the head of the board's order, so a place is one past the entries above it.
          const bool tie = !top.empty() && top.back().record.score == record->score;
          // Scores 900, 700, 700, 500 get ranks 1, 2, 2, 4. The tie is worked out beforehand
          // because the record is moved away here.
          top.push_back({std::move(*record), tie ? top.back().rank : position});
        }
        findOwn();
      });
}

}  // namespace doodle::store
