/*
 * Keeps leaderboards in a realtime database, one record per player under each board. ReportScore
 * merges a new score into the player's record in a transaction, and LoadBoard chains up to three
 * requests: the top records, the player's own record, then a count of better scores for the rank.
 * ParseScore and ScoreJson are the reading and writing sides of the record format. The database
 * callbacks work on captured copies instead of the service object, so they do not depend on its
 * lifetime.
 */
#include "shell/DatabaseGameServices.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/Json.h"
#include "shell/SceneNames.h"

namespace doodle::shell {
namespace {

constexpr const char* kBoards = "leaderboards";
constexpr int64_t kMaxScore = 1'000'000'000;

struct StoredScore {
  int64_t score = 0;
  std::string name;
};

// Records come from other players' devices: a bad one is skipped, never trusted.
std::optional<StoredScore> ParseScore(const std::string& json) {
  auto doc = platform::JsonDocument::Parse(json);
  if (!doc) return std::nullopt;
  auto score = doc->Root().Int64At("score");
  // A missing score or one outside 0 to kMaxScore rejects the whole record, while a missing name
  // just leaves the name empty.
  if (!score || *score < 0 || *score > kMaxScore) return std::nullopt;
  StoredScore stored{*score, ""};
  if (auto name = doc->Root().StringAt("name")) stored.name = name->substr(0, 64);
  return stored;
}

std::string ScoreJson(int64_t score, const std::string& name) {
  platform::JsonWriter writer;
  writer.StartObject();
  writer.Key("score");
  writer.Int64(score);
  writer.Key("name");
  writer.String(name);
  writer.EndObject();
  return writer.Take();
}

}  // namespace

DatabaseGameServices::DatabaseGameServices(std::shared_ptr<store::RealtimeDatabase> database, std::string playerId,
                                           std::string playerName, engine::Engine* engine)
    : database_(std::move(database)),
      playerId_(std::move(playerId)),
      playerName_(std::move(playerName)),
      engine_(engine) {}

void DatabaseGameServices::Configure() {
  engine::Log::Message("GameServices: leaderboards in the online store (" +
                       std::string(database_ ? database_->BackendName() : "none") + ")");
}

void DatabaseGameServices::SignIn(std::function<void(bool, std::string)> done) {
  // The player id becomes a segment of the database path, so it must be valid as one. No request
  // is sent: the result is known at once and done runs before SignIn returns.
  if (!database_ || !store::DatabasePath::IsValidSegment(playerId_)) {
    if (done) done(false, database_ ? "the player id \"" + playerId_ + "\" is not usable" : "no online store");
    return;
  }
  signedIn_ = true;
  if (done) done(true, "signed in as " + playerId_);
}

void DatabaseGameServices::ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) {
  auto path = store::DatabasePath::Of({kBoards, boardId, playerId_});
  // The limits match those in ParseScore, so a score written here can be read back.
  if (!database_ || !path || score < 0 || score > kMaxScore) {
    if (done) done(false);
    return;
  }
  const std::string name = playerName_;
  database_->RunTransaction(
      *path,
      [score, name](const std::optional<std::string>& current) -> std::optional<std::string> {
        // The board keeps each player's best.
        const auto stored = current ? ParseScore(*current) : std::nullopt;
        // With 500 stored, a report of 300 writes 500 again, but with the current name. A missing
        // or unreadable record is replaced by the new score.
        return ScoreJson(stored ? std::max(stored->score, score) : score, name);
      },
      [done](Result<store::TransactionOutcome> outcome) {
        // Success needs both a completed request and a committed transaction.
        if (done) done(outcome.ok() && outcome->committed);
      });
}

void DatabaseGameServices::ShowBoard(const std::string&) {
  // The board opens on top of the current scene, and a second call while it is loaded does
  // nothing.
  if (!engine_ || engine_->scenes().IsLoaded(scene::LeaderBoard)) return;
  if (Status loaded = engine_->scenes().Load(scene::LeaderBoard, engine::LoadMode::Additive); !loaded)
    engine::Log::Error("GameServices: " + loaded.message());
}

void DatabaseGameServices::LoadBoard(const std::string& boardId, size_t topCount,
                                     std::function<void(Result<LeaderboardPage>)> done) {
  auto board = store::DatabasePath::Of({kBoards, boardId});
  if (!database_ || !board) {
    // Unlike the other methods, this one calls done without testing it, so callers must pass a
    // non-empty function.
    done(Error{"the leaderboard \"" + boardId + "\" cannot be reached"});
    return;
  }
  auto database = database_;
  const std::string me = playerId_;
  const store::DatabasePath boardPath = *board;
  database->Query(
      boardPath, store::DatabaseQuery::OrderByChild("score").LimitToLast(topCount),
      [database, boardPath, me, done](Result<std::vector<store::DatabaseChild>> children) {
        if (!children) {
          done(Error{"the leaderboard cannot be read: " + children.message()});
          return;
        }
        LeaderboardPage page;
        // The query returns the highest scores in ascending order, so walking backwards puts the
        // best first.
        for (auto it = children->rbegin(); it != children->rend(); ++it) {
          auto stored = ParseScore(it->json);
          if (!stored) continue;
          // The rank comes from the entries kept so far, so a skipped record leaves no gap in the
          // numbering.
          page.top.push_back({it->key, stored->name, stored->score, static_cast<int32_t>(page.top.size()) + 1});
        }
        auto own = boardPath.Child(me);
        if (!own) {
          done(std::move(page));
          return;
        }
        database->Get(*own, [database, boardPath, me, page, done](Result<std::optional<std::string>> value) mutable {
          const auto stored = value.ok() && *value ? ParseScore(**value) : std::nullopt;
          // A failed read or a player without a usable record still delivers the top list, with
          // own left empty.
          if (!stored) {
            done(std::move(page));
            return;
          }
          // Rank = players with a strictly better score, plus one.
          database->Count(
              boardPath,
              store::DatabaseQuery::OrderByChild("score").StartAtValue(static_cast<double>(stored->score) + 1),
              [me, stored, page, done](Result<int64_t> better) mutable {
                // Scores are whole numbers, so counting from score + 1 leaves out ties: with 90,
                // 80 and 80 on the board, a player at 80 gets 1 + 1 = 2. If the count fails, rank
                // 0 marks it as unknown.
                const int32_t rank = better ? static_cast<int32_t>(*better) + 1 : 0;
                page.own = LeaderboardEntry{me, stored->name, stored->score, rank};
                done(std::move(page));
              });
        });
      });
}

}  // namespace doodle::shell
