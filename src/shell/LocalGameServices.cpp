/*
 * Keeps leaderboards in the device's preference store and answers each request before the call
 * returns. Read is the common base: it checks the board id, parses the stored JSON, skips unusable
 * entries and ranks the rest. ReportScore reads the board, merges the player's score and writes
 * the whole board back, while LoadBoard cuts a page out of it. Reporting needs an earlier
 * successful SignIn; reading does not. ShowBoard opens the LeaderBoard scene, which then comes
 * back through LoadBoard for its entries.
 */
#include "shell/LocalGameServices.h"

#include <algorithm>

#include "engine/Log.h"
#include "platform/Json.h"
#include "shell/SceneNames.h"

namespace doodle::shell {
namespace {

constexpr size_t kMaxIdLength = 64;

// Board ids come from the settings: letters, digits, '-' and '_' only, so the key stays ours.
bool IsBoardId(const std::string& id) {
  return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string Key(const std::string& boardId) { return "leaderboard-" + boardId; }

// Sorts from best to worst and numbers the places: scores 50, 40, 40, 30 get ranks 1, 2, 2, 4. The
// sort is stable, so players with equal scores keep their earlier order.
void Rank(std::vector<LeaderboardEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  for (size_t i = 0; i < entries.size(); ++i) {
    // Equal scores share a place.
    const bool tie = i > 0 && entries[i].score == entries[i - 1].score;
    entries[i].rank = tie ? entries[i - 1].rank : static_cast<int32_t>(i) + 1;
  }
}

}  // namespace

LocalGameServices::LocalGameServices(std::shared_ptr<platform::PreferenceStore> store, std::string playerId,
                                     std::string playerName, engine::Engine* engine)
    : store_(std::move(store)), playerId_(std::move(playerId)), playerName_(std::move(playerName)), engine_(engine) {}

void LocalGameServices::Configure() { engine::Log::Message("GameServices: leaderboards kept on this device"); }

void LocalGameServices::SignIn(std::function<void(bool, std::string)> done) {
  // The player id must follow the same rule as a board id: 1 to 64 letters, digits, '-' or '_'.
  signedIn_ = store_ && IsBoardId(playerId_);
  if (done) done(signedIn_, signedIn_ ? "signed in as " + playerId_ : "no saved games to keep scores in");
}

Result<std::vector<LeaderboardEntry>> LocalGameServices::Read(const std::string& boardId) const {
  if (!store_) return Error{"no saved games to keep scores in"};
  // The id is cut before it goes into the message, so an overlong setting cannot flood it.
  if (!IsBoardId(boardId)) return Error{"leaderboard id \"" + boardId.substr(0, kMaxIdLength) + "\" is not usable"};
  auto text = store_->Get(Key(boardId));
  if (!text) return text.error();
  std::vector<LeaderboardEntry> entries;
  // A board that was never saved is an empty board, not an error, so the first score can be
  // reported.
  if (!*text) return entries;
  auto doc = platform::JsonDocument::Parse(**text);
  if (!doc || !doc->Root().IsArray()) {
    // Damaged text also yields an empty board; the next successful report then overwrites it.
    engine::Log::Warning("GameServices: the stored board \"" + boardId + "\" is damaged; it starts again");
    return entries;
  }
  const platform::JsonValue root = doc->Root();
  for (size_t i = 0; i < root.Size(); ++i) {
    const platform::JsonValue item = root[i];
    if (!item.IsObject()) continue;
    auto id = item.StringAt("id");
    auto score = item.Int64At("score");
    // One unusable entry is skipped without losing the others. A missing name is accepted and
    // becomes empty.
    if (!id || !score || *score < 0 || *score > kMaxScore) continue;
    auto name = item.StringAt("name");
    // The rank is not stored; 0 only fills the field until Rank sets it below.
    entries.push_back({*id, name ? name->substr(0, kMaxIdLength) : "", *score, 0});
    if (entries.size() >= kMaxEntries) break;
  }
  Rank(entries);
  return entries;
}

// Answers false when the board cannot be read, the player is not signed in or the score lies
// outside 0 to kMaxScore; nothing is written then.
void LocalGameServices::ReportScore(int64_t score, const std::string& boardId, std::function<void(bool)> done) {
  auto entries = Read(boardId);
  if (!entries || !signedIn_ || score < 0 || score > kMaxScore) {
    if (done) done(false);
    return;
  }
  auto own = std::find_if(entries->begin(), entries->end(), [&](const auto& e) { return e.playerId == playerId_; });
  if (own == entries->end())
    entries->push_back({playerId_, playerName_, score, 0});
  else
    own->score = std::max(own->score, score);  // the board keeps each player's best
  // Ranking must come before the cut, so that the lowest score is the one dropped. On a full board
  // a newcomer who ties with the last place sorts behind it and is cut.
  Rank(*entries);
  if (entries->size() > kMaxEntries) entries->resize(kMaxEntries);
  platform::JsonWriter writer;
  writer.StartArray();
  for (const auto& e : *entries) {
    writer.StartObject();
    writer.Key("id").String(e.playerId);
    writer.Key("name").String(e.name);
    writer.Key("score").Int64(e.score);
    writer.EndObject();
  }
  writer.EndArray();
  const Status saved = store_->Set(Key(boardId), writer.Take());
  if (!saved) engine::Log::Warning("GameServices: " + saved.message());
  if (done) done(saved.ok());
}

void LocalGameServices::ShowBoard(const std::string&) {
  // Without an engine there is no scene to open, and a board that is already open is not loaded a
  // second time. The board id is not used, because the scene takes its id from LeaderBoardManager.
  if (!engine_ || engine_->scenes().IsLoaded(scene::LeaderBoard)) return;
  if (Status loaded = engine_->scenes().Load(scene::LeaderBoard, engine::LoadMode::Additive); !loaded)
    engine::Log::Error("GameServices: " + loaded.message());
}

void LocalGameServices::LoadBoard(const std::string& boardId, size_t topCount,
                                  std::function<void(Result<LeaderboardPage>)> done) {
  auto entries = Read(boardId);
  if (!entries) {
    done(entries.error());
    return;
  }
  LeaderboardPage page;
  // Walks the whole board even after the top is full: with a topCount of 8, a player in 20th place
  // is still found for `own`.
  for (const auto& e : *entries) {
    if (page.top.size() < topCount) page.top.push_back(e);
    if (e.playerId == playerId_) page.own = e;
  }
  done(std::move(page));
}

}  // namespace doodle::shell
