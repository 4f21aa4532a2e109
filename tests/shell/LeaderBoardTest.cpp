/*
 * Checks the path from a score to the ranking screen: sign in, report the score, show the board,
 * and end in either the loaded or the error callback. ScriptedGameServices replaces the platform
 * to try each way this can fail, LocalGameServices runs it over the local store, and
 * OnlineGameServices over real database backends. Answers may come from other threads, so the
 * tests step frames before they look at counters or labels. All of them go through the
 * LeaderBoardManager that belongs to the test's engine, into which a test installs the service it
 * needs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "shell/LeaderBoardManager.h"
#include "shell/LocalGameServices.h"
#include "shell/OnlineGameServices.h"
#include "shell/ShellFixture.h"
#include "store/RemoteLeaderboard.h"
#include "store/online/OnlineBackends.h"

namespace doodle::shell::testing {
namespace {

// A platform whose sign-in can hang, fail, or claim success without signing in.
class ScriptedGameServices : public GameServices {
 public:
  // Hang drops the callback without calling it, so only the manager's timeout can end the wait.
  // SucceedButStaySignedOut reports success while IsSignedIn still says no.
  enum class SignInBehaviour { Succeed, Fail, Hang, SucceedButStaySignedOut };
  SignInBehaviour signIn = SignInBehaviour::Succeed;
  bool reportOk = true;
  bool signedIn = false;
  // Counts of the calls received, by which the tests tell that a step was skipped or repeated.
  int configures = 0, signIns = 0, reports = 0, boardsShown = 0;

  void Configure() override { ++configures; }
  bool IsSignedIn() const override { return signedIn; }
  void SignIn(std::function<void(bool, std::string)> done) override {
    ++signIns;
    switch (signIn) {
      case SignInBehaviour::Succeed:
        // Set before the answer goes out, as the manager may ask IsSignedIn as soon as it has it.
        signedIn = true;
        // Answers from another thread but joins it, so the callback has run before SignIn returns.
        std::thread([done] { done(true, ""); }).join();
        break;
      case SignInBehaviour::Fail: std::thread([done] { done(false, "no account"); }).join(); break;
      case SignInBehaviour::Hang: break;
      case SignInBehaviour::SucceedButStaySignedOut: done(true, ""); break;
    }
  }
  void ReportScore(int64_t, const std::string&, std::function<void(bool)> done) override {
    ++reports;
    std::thread([done, ok = reportOk] { done(ok); }).join();
  }
  void ShowBoard(const std::string&) override { ++boardsShown; }
  void LoadBoard(const std::string&, size_t, std::function<void(Result<LeaderboardPage>)> done) override {
    // A page without entries is a board nobody has scored on, not a failure.
    done(LeaderboardPage{});
  }
};

class LeaderBoardTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    services_ = std::make_shared<ScriptedGameServices>();
    // Replaces whatever service the manager had; from here on the test and the manager share this
    // object.
    LeaderBoardManager::Of(test_.engine()).Install(services_, "board");
    ASSERT_TRUE(test_.Load("Title"));
  }
  // Counts the three callbacks instead of acting on them, so a test can see that each ran the
  // right number of times.
  void Post(int score) {
    LeaderBoardManager::Of(test_.engine())
        .PostAndShowLeaderBoard(
            score, [this] { ++starts_; }, [this] { ++loaded_; }, [this] { ++errors_; });
  }
  std::shared_ptr<ScriptedGameServices> services_;
  int starts_ = 0, loaded_ = 0, errors_ = 0;
};

TEST_F(LeaderBoardTest, SignsInOnceThenReportsAndShowsTheBoard) {
  Post(12);
  test_.StepFrames(3);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(loaded_, 1);
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(services_->signIns, 1);
  EXPECT_EQ(services_->reports, 1);
  EXPECT_EQ(services_->boardsShown, 1);
}

TEST_F(LeaderBoardTest, EachFailureEndsInTheErrorActionOnce) {
  // `reports` is the number of ReportScore calls expected: 0 when sign-in already failed, 1 when
  // the report itself is what fails.
  struct Case {
    ScriptedGameServices::SignInBehaviour signIn;
    bool reportOk;
    int reports;
  };
  using B = ScriptedGameServices::SignInBehaviour;
  // The object is reset in place with a fresh value, which clears its counters while the manager
  // keeps the pointer it was given.
  for (const Case c : {Case{B::Fail, true, 0}, Case{B::SucceedButStaySignedOut, true, 0}, Case{B::Succeed, false, 1}}) {
    *services_ = ScriptedGameServices{};
    services_->signIn = c.signIn;
    services_->reportOk = c.reportOk;
    starts_ = loaded_ = errors_ = 0;
    Post(5);
    test_.StepFrames(5);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(errors_, 1);
    EXPECT_EQ(loaded_, 0);
    EXPECT_EQ(services_->signIns, 1);  // no recursion, no retry on a real answer
    EXPECT_EQ(services_->reports, c.reports);
    EXPECT_EQ(services_->boardsShown, 0);
  }
}

TEST_F(LeaderBoardTest, SignInThatNeverAnswersTimesOutAfterOneRetry) {
  services_->signIn = ScriptedGameServices::SignInBehaviour::Hang;
  Post(5);
  // Half a second past the first timeout: the second attempt is under way and no error has been
  // given yet.
  test_.StepSeconds(LeaderBoardManager::kTimeoutSeconds + 0.5);
  EXPECT_EQ(services_->signIns, 2);
  EXPECT_EQ(errors_, 0);
  // Brings the total to two timeouts and half a second, which ends the second attempt. There is no
  // third.
  test_.StepSeconds(LeaderBoardManager::kTimeoutSeconds);
  EXPECT_EQ(errors_, 1);
  EXPECT_EQ(services_->signIns, 2);
  EXPECT_EQ(services_->reports, 0);
}

// The title's ranking once reported a 0 for a player who never ran the gauntlet, ranking them.
TEST_F(LeaderBoardTest, TheTitleShowsTheBoardWithoutReportingAScoreNobodyMade) {
  ASSERT_EQ(Profile().strategyBattleOnlineData.GetHiScore(), 0);
  ASSERT_TRUE(test_.Press("rankingButton"));
  test_.StepFrames(4);
  EXPECT_EQ(services_->boardsShown, 1);
  // Showing the board from the title needs neither a report nor a sign-in.
  EXPECT_EQ(services_->reports, 0);
  EXPECT_EQ(services_->signIns, 0);
}

TEST_F(LeaderBoardTest, LocalBoardKeepsBestScoresAndShowsTheOwnPlace) {
  // Makes a new service for each report, so what one player finds of another can only come through
  // the shared store. These services get no engine, which they do not need for reporting.
  auto report = [&](const std::string& player, int64_t score) {
    LocalGameServices services(store_, player, "p-" + player, nullptr);
    services.SignIn(nullptr);
    bool ok = false;
    services.ReportScore(score, "board", [&](bool success) { ok = success; });
    EXPECT_TRUE(ok);
  };
  report("alice", 30);
  report("bob", 50);
  report("alice", 20);  // lower than her best: the board keeps 30
  // This one gets the engine, because it has to open the board's scene.
  auto mine = std::make_shared<LocalGameServices>(store_, "carol", "p-carol", &test_.engine());
  LeaderBoardManager::Of(test_.engine()).Install(mine, "board");
  Post(10);
  test_.StepFrames(4);
  EXPECT_EQ(loaded_, 1);
  ASSERT_TRUE(test_.engine().scenes().IsLoaded("LeaderBoard"));
  EXPECT_EQ(Label("LeaderBoardRow0"), "1.  p-bob  50P");
  EXPECT_EQ(Label("LeaderBoardRow1"), "2.  p-alice  30P");
  EXPECT_EQ(Label("LeaderBoardRow2"), "3.  p-carol  10P");
  // The place comes from the order of best scores: 50 and alice's kept 30 lie above 10.
  EXPECT_EQ(Label("LeaderBoardOwn"), "You: #3 (10P)");
  ASSERT_TRUE(test_.Press("LeaderBoardClose"));
  EXPECT_FALSE(test_.engine().scenes().IsLoaded("LeaderBoard"));

  // Damaged or hostile board documents read as empty or skip the bad rows, never crash.
  for (const char* stored :
       {"not json", "{}", R"([{"id":"x","score":-5},{"id":"y","score":"9"},7,{"id":"z","score":4}])"}) {
    // Writes over the stored board directly, under the key the service uses for "board".
    ASSERT_TRUE(store_->Set("leaderboard-board", stored));
    std::optional<Result<LeaderboardPage>> page;
    mine->LoadBoard("board", 8, [&](Result<LeaderboardPage> p) { page = std::move(p); });
    ASSERT_TRUE(page && *page);
    // In the third document only z has both an id and a usable score: -5 is negative, "9" is text,
    // and 7 is no object. The first two give an empty page, so the loop body does not run for
    // them.
    for (const auto& e : (**page).top) EXPECT_EQ(e.playerId, "z");
  }
  std::optional<Result<LeaderboardPage>> refused;
  // A board name that could point outside its own key is answered with an error, not an empty
  // page.
  mine->LoadBoard("../other", 8, [&](Result<LeaderboardPage> p) { refused = std::move(p); });
  ASSERT_TRUE(refused);
  EXPECT_FALSE(*refused);
}

// A board that cannot be read leaves no empty "your place" band under the notice.
TEST_F(LeaderBoardTest, TheOwnPlaceBandShowsOnlyOnceABoardIsRead) {
  // Sign-in and reporting stay as in the base class; only reading fails. The override can be
  // private because it is called through the base class.
  class Unreadable final : public ScriptedGameServices {
    void LoadBoard(const std::string&, size_t, std::function<void(Result<LeaderboardPage>)> done) override {
      done(Error{"offline"});
    }
  };
  // Opens the screen directly, without posting a score, so its labels depend on the read alone.
  auto open = [&] {
    ASSERT_TRUE(test_.engine().scenes().Load("LeaderBoard", engine::LoadMode::Additive));
    test_.StepFrames(2);
  };
  LeaderBoardManager::Of(test_.engine()).Install(std::make_shared<Unreadable>(), "board");
  open();
  EXPECT_EQ(Label("LeaderBoardStatus"), "The ranking could not be read");
  EXPECT_FALSE(Shown("LeaderBoardOwnBand"));
  ASSERT_TRUE(test_.Press("LeaderBoardClose"));

  // Now the read succeeds with an empty page, so the band appears although the player has no place
  // yet.
  LeaderBoardManager::Of(test_.engine()).Install(services_, "board");
  open();
  EXPECT_EQ(Label("LeaderBoardStatus"), "No scores yet");
  EXPECT_TRUE(Shown("LeaderBoardOwnBand"));
  EXPECT_EQ(Label("LeaderBoardOwn"), "You have no score yet");
}

// The game sends no player names: the own row says so instead of one more "Player-" among strangers.
TEST_F(LeaderBoardTest, TheUnnamedPlayersOwnRowReadsYouInAColourOfItsOwn) {
  LocalGameServices other(store_, "alice", "", nullptr);
  other.SignIn(nullptr);
  other.ReportScore(30, "board", nullptr);
  LeaderBoardManager::Of(test_.engine())
      .Install(std::make_shared<LocalGameServices>(store_, "carol", "", &test_.engine()), "board");
  Post(40);
  test_.StepFrames(4);
  ASSERT_EQ(loaded_, 1);
  EXPECT_EQ(Label("LeaderBoardRow0"), "1.  You  40P");
  // A player without a name is shown by the first four letters of the id: "alice" gives "alic".
  EXPECT_EQ(Label("LeaderBoardRow1"), "2.  Player-alic  30P");
  EXPECT_NE(test_.Get<engine::ui::Text>("LeaderBoardRow0")->color,
            test_.Get<engine::ui::Text>("LeaderBoardRow1")->color);
  // The open board has to follow a change of language without being loaded again.
  core::translation::SetSelectLang(core::LANGUAGE::JAPANESE);
  EXPECT_EQ(Label("LeaderBoardRow0"), "1.  あなた  40P");
}

// The board screen over each online backend, filled by other players and by this one's report.
class OnlineLeaderBoardTest : public ShellTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The parameter names the backend. One that cannot run here has no database and gives the
    // reason, and the test is skipped rather than failed.
    backend_ = store::testing::MakeTestBackend(GetParam());
    if (!backend_->database) GTEST_SKIP() << backend_->skipReason;
    // The deleter does nothing because backend_ owns the database. This pointer must not be used
    // once backend_ is gone.
    database_ = std::shared_ptr<store::RealtimeDatabase>(backend_->database.get(), [](store::RealtimeDatabase*) {});
    repository_ = store::RemoteRepository::Create({database_, std::make_shared<engine::MainThreadQueue>(), nullptr,
                                                   [](const std::string&) {}, [](const std::string&) {}});
    ASSERT_TRUE(test_.Load("Title"));
  }
  // Goes from user to owner: the manager lets go of the service, which holds the repository, then
  // the repository goes, and last the backend with the database they rest on.
  void TearDown() override {
    LeaderBoardManager::Of(test_.engine()).Uninstall();
    repository_.reset();
    backend_.reset();
    ShellTest::TearDown();
  }
  // Builds an id in GUID form, the only form that can sign in: 24 fixed characters and 12 digits
  // make 36, and the buffer has one more for the terminator. Player(42) ends in 000000000042.
  static std::string Player(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
  }
  // Waits for the backend's answer, so the entry is stored before the test goes on.
  void Seed(int n, int32_t score) {
    auto best = store::testing::Await<Result<int32_t>>([&](auto done) {
      store::RemoteLeaderboard::Report(database_, "board", {Player(n), "P" + std::to_string(n), score, 1}, done);
    });
    ASSERT_TRUE(best.value);
  }
  // The store answers on its own threads: step frames until the screen shows the player's place.
  bool StepUntilOwnShown() {
    // Gives up after 300 rounds. The short sleep leaves the backend's threads time to answer,
    // which stepping frames alone would not.
    for (int i = 0; i < 300; ++i) {
      // The label of a board still open from before would end the wait at once, so a test closes
      // the board before it posts again.
      if (test_.engine().scenes().IsLoaded("LeaderBoard") && Label("LeaderBoardOwn").rfind("You", 0) == 0 &&
          Label("LeaderBoardOwn") != "You have no score yet")
        return true;
      test_.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::unique_ptr<store::testing::TestBackend> backend_;
  std::shared_ptr<store::RealtimeDatabase> database_;
  std::shared_ptr<store::RemoteRepository> repository_;
};

TEST_P(OnlineLeaderBoardTest, ScreenListsTheTopScoresAndThePlayersPlace) {
  // P1 to P9 get 100 to 900, so eight players from 200 up fill the visible rows and P1 falls below
  // them.
  for (int n = 1; n <= 9; ++n) Seed(n, n * 100);
  Seed(10, 150);  // ties with the player below
  const std::string me = Player(42);
  LeaderBoardManager::Of(test_.engine())
      .Install(std::make_shared<OnlineGameServices>(repository_, me, "Me", &test_.engine(),
                                                    LeaderBoardManager::Of(test_.engine()).Poster()),
               "board");
  int loaded = 0, errors = 0;
  LeaderBoardManager::Of(test_.engine())
      .PostAndShowLeaderBoard(
          150, [] {}, [&] { ++loaded; }, [&] { ++errors; });
  ASSERT_TRUE(StepUntilOwnShown()) << Label("LeaderBoardStatus") << " / " << Label("LeaderBoardOwn");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Label("LeaderBoardRow0"), "1.  P9  900P");
  EXPECT_EQ(Label("LeaderBoardRow1"), "2.  P8  800P");
  EXPECT_EQ(Label("LeaderBoardRow7"), "8.  P2  200P");
  // Below the eight rows, sharing the ninth place with the other 150.
  EXPECT_EQ(Label("LeaderBoardOwn"), "You: #9 (150P)");
  ASSERT_TRUE(test_.Press("LeaderBoardClose"));

  // A better score moves the player up; a worse one later leaves it there.
  for (int score : {850, 300}) {
    LeaderBoardManager::Of(test_.engine())
        .PostAndShowLeaderBoard(
            score, [] {}, [&] { ++loaded; }, [&] { ++errors; });
    ASSERT_TRUE(StepUntilOwnShown());
    EXPECT_EQ(Label("LeaderBoardOwn"), "You: #2 (850P)");
    EXPECT_EQ(Label("LeaderBoardRow1"), "2.  Me  850P");
    ASSERT_TRUE(test_.Press("LeaderBoardClose"));
  }
  // One successful post before the loop and two within it.
  EXPECT_EQ(loaded, 3);
  EXPECT_EQ(errors, 0);
}

TEST_P(OnlineLeaderBoardTest, APlayerIdThatIsNoGuidCannotSignIn) {
  LeaderBoardManager::Of(test_.engine())
      .Install(std::make_shared<OnlineGameServices>(repository_, "../x", "", &test_.engine(),
                                                    LeaderBoardManager::Of(test_.engine()).Poster()),
               "board");
  int loaded = 0, errors = 0;
  LeaderBoardManager::Of(test_.engine())
      .PostAndShowLeaderBoard(
          5, [] {}, [&] { ++loaded; }, [&] { ++errors; });
  test_.StepFrames(10);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(loaded, 0);
  // Reads the database itself to show that the refused player left no entry, whatever the screen
  // says.
  auto entries = store::testing::Await<Result<int64_t>>([&](auto done) {
    database_->Count(store::testing::P("leaderboards/board"), store::DatabaseQuery::OrderByKey(), done);
  });
  ASSERT_TRUE(entries.value);
  EXPECT_EQ(*entries.value, 0);
}

// Runs each of the tests above once per backend, and the last argument puts the backend's name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, OnlineLeaderBoardTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::shell::testing
