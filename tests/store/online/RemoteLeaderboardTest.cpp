/*
 * Checks reporting and loading of board scores against several named backends. Report sends a
 * score and gets back the player's best, Load fetches the top rows plus the player's own place,
 * and both wait in Await until the callback has answered. Where the public calls would hide what
 * is kept, a test reads or overwrites the stored node through the harness, which SetUp makes anew
 * for each test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "store/RemoteLeaderboard.h"
#include "store/online/RemoteFixtures.h"

namespace doodle::store {
namespace {

using testing::Await;

constexpr const char* kBoard = "gauntlet-score";

// Player ids whose order is the order of their index: ties list the higher id first.
std::string Player(int n) {
  // Room for 36 characters of GUID text and the terminating zero; the zero padding makes text
  // order equal number order for indexes from 0 up.
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

class RemoteLeaderboardTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    h_ = std::make_unique<testing::RemoteHarness>(GetParam());
    // Skipping in SetUp keeps the test body from running, so the tests use the database without
    // checking it.
    if (!h_->database) GTEST_SKIP() << h_->backend->skipReason;
  }
  Result<int32_t> Report(const std::string& player, int32_t score, const std::string& board = kBoard) {
    return Await<Result<int32_t>>([&](auto done) {
             // The name is p and the id's last two digits, p02 for Player(2). substr(34) throws on
             // a shorter id, so the test of malformed ids calls RemoteLeaderboard directly.
             RemoteLeaderboard::Report(h_->database, board, {player, "p" + player.substr(34), score, 7}, done);
           })
        .value;
  }
  Result<LeaderboardStandings> Load(const std::string& player, size_t top, const std::string& board = kBoard) {
    return Await<Result<LeaderboardStandings>>(
               [&](auto done) { RemoteLeaderboard::Load(h_->database, board, player, top, done); })
        .value;
  }
  static std::vector<std::pair<std::string, int32_t>> Rows(const LeaderboardStandings& s) {
    std::vector<std::pair<std::string, int32_t>> rows;
    for (const auto& e : s.top) rows.emplace_back(e.record.name + ":" + std::to_string(e.record.score), e.rank);
    return rows;
  }
  std::unique_ptr<testing::RemoteHarness> h_;
};

TEST_P(RemoteLeaderboardTest, TopListAndOwnPlaceShareRanksOnTies) {
  for (auto [n, score] : std::vector<std::pair<int, int32_t>>{{1, 40}, {2, 90}, {3, 40}, {4, 70}, {5, 40}, {6, 10}})
    ASSERT_EQ(*Report(Player(n), score), score);
  auto board = Load(Player(3), 4);
  ASSERT_TRUE(board) << board.message();
  using R = std::vector<std::pair<std::string, int32_t>>;
  // Scores 90 and 70 take ranks 1 and 2; the three 40s share rank 3, and the limit of four cuts
  // off p01, the lowest id among them.
  EXPECT_EQ(Rows(*board), (R{{"p02:90", 1}, {"p04:70", 2}, {"p05:40", 3}, {"p03:40", 3}}));
  ASSERT_TRUE(board->own);
  EXPECT_EQ(board->own->rank, 3);
  EXPECT_EQ(board->own->record.playerId, Player(3));
  EXPECT_EQ(board->own->record.lastupdatedTicks, 7);
  // Below the list: the place is counted, not listed.
  auto last = Load(Player(6), 2);
  ASSERT_TRUE(last && last->own);
  // Five scores are higher than 10, so the place is 5 + 1 although only two rows were asked for.
  EXPECT_EQ(last->own->rank, 6);
  EXPECT_EQ(last->top.size(), 2u);
  // No entry yet, or no player at all: only the list.
  auto stranger = Load(Player(99), 10);
  ASSERT_TRUE(stranger);
  EXPECT_FALSE(stranger->own);
  EXPECT_EQ(stranger->top.size(), 6u);
  EXPECT_FALSE(Load("", 3)->own);
  auto empty = Load(Player(1), 5, "empty-board");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->top.empty());
  EXPECT_FALSE(empty->own);
}

TEST_P(RemoteLeaderboardTest, ALowerScoreNeverReplacesTheBest) {
  const std::string me = Player(7);
  EXPECT_EQ(*Report(me, 500), 500);
  EXPECT_EQ(*Report(me, 200), 500) << "the best stays";
  EXPECT_EQ(*Report(me, 500), 500);
  EXPECT_EQ(*Report(me, 650), 650);
  auto stored = RemoteLeaderboard::ParseRecord(me, *h_->Read("leaderboards/" + std::string(kBoard) + "/" + me));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->score, 650);
  // A damaged entry does not block the player: the next report replaces it.
  const std::string path = "leaderboards/" + std::string(kBoard) + "/" + me;
  ASSERT_TRUE(
      Await<Status>([&](auto done) { h_->database->Set(testing::P(path), R"({"score":999999})", done); }).value);
  // Had the damaged 999999 counted as a best, the answer would be 999999 and not 3.
  EXPECT_EQ(*Report(me, 3), 3);
}

TEST_P(RemoteLeaderboardTest, BadIdsAndScoresAreRefusedOffTheCallersStack) {
  const auto caller = std::this_thread::get_id();
  struct Case {
    std::string board, player;
    int32_t score;
  };
  // Three bad boards, two bad players and one score on either side of the accepted range; each
  // case spoils one field only.
  for (const Case& c : {Case{"../x", Player(1), 5}, Case{"Board", Player(1), 5}, Case{"", Player(1), 5},
                        Case{kBoard, "not-a-guid", 5}, Case{kBoard, "../../etc", 5}, Case{kBoard, Player(1), -1},
                        Case{kBoard, Player(1), RemoteLeaderboard::kMaxScore + 1}}) {
    auto answer = Await<Result<int32_t>>([&](auto done) {
      RemoteLeaderboard::Report(h_->database, c.board, {c.player, "x", c.score, 1}, done);
    });
    EXPECT_FALSE(answer.value) << c.board << " " << c.player << " " << c.score;
    // The refusal has to arrive through the callback on another thread, so done does not run
    // inside the caller's own call.
    EXPECT_NE(answer.thread, caller);
  }
  auto load = Await<Result<LeaderboardStandings>>(
      [&](auto done) { RemoteLeaderboard::Load(h_->database, "no/board", Player(1), 5, done); });
  EXPECT_FALSE(load.value);
  EXPECT_NE(load.thread, caller);
  EXPECT_EQ(Load(Player(1), 5)->top.size(), 0u) << "nothing was written";
  // A long name is clipped on a character boundary, never refused.
  auto named = Await<Result<int32_t>>([&](auto done) {
    std::string name;
    for (int i = 0; i < 40; ++i) name += "\xE3\x81\x82";  // あ, three bytes each
    RemoteLeaderboard::Report(h_->database, kBoard, {Player(2), name, 5, 1}, done);
  });
  ASSERT_TRUE(named.value);
  auto board = Load(Player(2), 1);
  ASSERT_TRUE(board && board->own);
  // 40 characters make 120 bytes; 63 bytes hold 21 whole ones, and a 22nd would need 66.
  EXPECT_EQ(board->own->record.name.size(), 63u);
}

// The parameter is both the backend name for the harness and the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, RemoteLeaderboardTest, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::store
