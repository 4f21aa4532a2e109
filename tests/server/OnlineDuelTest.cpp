// An online duel fought on this device is settled by the server's replay of the same seed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/rules/BattleRules.h"
#include "battle/rules/HeadlessPresenter.h"
#include "battle/rules/HeadlessServices.h"
#include "platform/Json.h"
#include "server/DuelReferee.h"
#include "server/ServerHarness.h"
#include "store/Rate.h"
#include "store/RemoteOutbox.h"

namespace doodle::server {
namespace {

using store::testing::Await;
using testing::MakeCharactor;

// The game's services, but an online duel's end goes to the remote repository as the game sends it.
class PostingServices final : public battle::BattleServices {
 public:
  // Keeps only a reference, so the repository has to outlive this object.
  explicit PostingServices(store::RemoteRepository& remote) : remote_(remote) {}
  int64_t NowTicks() const override { return 1; }
  void MergeRate(const store::Rate&) override {}
  void MergeRateToRemote(const store::Rate& rate) override { remote_.MergeRateToRemote(rate); }
  void PostOnlineDuel(const battle::OnlineDuelReport& duel) override {
    // The copy lets the test see that the rules posted a duel and with which seed, whatever
    // becomes of the sending.
    posted = duel;
    remote_.PostOnlineDuel(duel.player, duel.opponent, duel.seed, duel.winner, duel.playerRate, duel.opponentRate);
  }
  void AddCoins(int32_t) override {}
  void SaveProfile() override {}
  std::optional<battle::OnlineDuelReport> posted;

 private:
  store::RemoteRepository& remote_;
};

// Fights each duel here and compares the rates it works out with those the server stores after its
// own replay. The three duels follow one another, so the second and third start from the rates the
// duel before them left in the store.
TEST(OnlineDuel, TheServerWritesTheRatesTheDeviceFoughtFor) {
  testing::ServerHarness h;
  if (!h.Available()) GTEST_SKIP() << h.skipReason;
  auto mine = MakeCharactor(), theirs = MakeCharactor();
  // MakeCharactor gives everyone 50 attack and 60 speed; these changes make the two fighters
  // unequal.
  theirs->attackPoint = 70;
  theirs->maxSpeedPoint = theirs->speedPoint = 90;
  auto outbox = std::make_shared<platform::MemoryPreferenceStore>();
  // Only the first repository posts duels, so only its outbox is kept at hand to wait on.
  auto me = h.RepositoryOf(h.NewDevice(), outbox), rival = h.RepositoryOf(h.NewDevice());
  for (auto [repo, c] : {std::pair{me, mine}, std::pair{rival, theirs}}) {
    ASSERT_TRUE(Await<Status>([&](auto done) { repo->MergeCharactorToRemote(*c, done); }).value);
    ASSERT_TRUE(Await<Status>([&](auto done) { repo->MergeRateToRemote(store::Rate(c->id, 1500, 1), done); }).value);
  }
  for (int32_t seed : {7, 99, 123456}) {
    battle::BattleDef def;
    def.type = core::Const::BattleType::VsOnline;
    // Each duel fights with fresh copies, so whatever a battle changes in its fighters cannot
    // reach the next duel or differ from what was uploaded.
    def.charactors = {std::make_shared<core::Charactor>(*mine), std::make_shared<core::Charactor>(*theirs)};
    // Reads the store directly and takes the entry for granted, which holds because both rates
    // were uploaded above.
    auto rateOf = [&](const std::string& id) {
      auto json = h.Read("rates/" + id);
      auto doc = platform::JsonDocument::Parse(*json);
      return store::Rate::FromJson(doc->Root())->rate;
    };
    // The order is mine, then theirs, as in def.charactors; expected[0] and expected[1] below rely
    // on it.
    def.rates = {rateOf(mine->id), rateOf(theirs->id)};
    def.seed = seed;
    // The generator for the local fight starts from the same seed that def carries into the
    // report. With two different seeds the server would replay another fight and the rates need
    // not agree.
    engine::Random random(seed);
    battle::HeadlessPresenter presenter;
    PostingServices services(*me);
    battle::BattleRules rules(def, presenter, services, random);
    rules.Prepare();
    rules.Round();
    ASSERT_TRUE(rules.IsFinished());
    ASSERT_TRUE(services.posted) << "an online duel posts its end";
    ASSERT_EQ(services.posted->seed, seed);
    const auto expected = rules.GetDuelResult()->rates.newRates;
    // The post is fire-and-forget: it leaves the outbox once the server has settled it.
    ASSERT_TRUE(h.WaitForEmptyOutbox(outbox)) << "seed " << seed;
    EXPECT_EQ(rateOf(mine->id), expected[0]) << "seed " << seed;
    EXPECT_EQ(rateOf(theirs->id), expected[1]) << "seed " << seed;
  }
}

// A duel posted while no server answers waits in the outbox, and is settled once one does.
TEST(OnlineDuel, APostTheServerNeverGotIsSentAgainFromTheOutbox) {
  testing::ServerHarness h;
  if (!h.Available()) GTEST_SKIP() << h.skipReason;
  // Every database that deviceAt opens gets this one key store, so the offline and the online
  // repository work with the same kept keys.
  auto keys = std::make_shared<platform::MemoryPreferenceStore>();
  auto deviceAt = [&](std::vector<std::string> urls) {
    store::server::ServerRealtimeDatabase::Options options;
    options.urls = std::move(urls);
    // A short connect time and no retries let the call to the dead address fail quickly.
    options.http.connectTimeoutMs = 200;
    options.http.retries = 0;
    auto db = store::server::ServerRealtimeDatabase::Open(std::move(options), *keys);
    if (!db) throw std::runtime_error(db.message());
    return std::shared_ptr<store::RealtimeDatabase>(db->release(), &store::RealtimeDatabase::Release);
  };
  auto mine = MakeCharactor(), theirs = MakeCharactor();
  theirs->attackPoint = 80;
  auto me = h.RepositoryOf(deviceAt(h.urls)), rival = h.RepositoryOf(h.NewDevice());
  for (auto [repo, c] : {std::pair{me, mine}, std::pair{rival, theirs}}) {
    ASSERT_TRUE(Await<Status>([&](auto done) { repo->MergeCharactorToRemote(*c, done); }).value);
    ASSERT_TRUE(Await<Status>([&](auto done) { repo->MergeRateToRemote(store::Rate(c->id, 1500, 1), done); }).value);
  }
  const int32_t seed = 31;
  // The referee is run here directly to learn the winner and the new rates. It starts from 1500 on
  // both sides, the rates just uploaded.
  const auto replay = DuelReferee::Run(*mine, *theirs, seed, 1500, 1500);

  auto outbox = std::make_shared<platform::MemoryPreferenceStore>();
  auto offline = h.RepositoryOf(deviceAt({"http://127.0.0.1:1"}), outbox);
  offline->PostOnlineDuel(mine->id, theirs->id, seed, replay.winner, store::Rate(mine->id, 1500, 1),
                          store::Rate(theirs->id, 1500, 1));
  offline.reset();  // the game closes before any server answered
  // A new RemoteOutbox over the same preference store sees the entry, so it was written there and
  // not just held by the repository that is gone.
  ASSERT_EQ(store::RemoteOutbox(outbox).Entries().size(), 1u) << "kept for the next start";
  // The rate is still the uploaded one, which shows that the duel has not been settled yet.
  EXPECT_THAT(*h.Read("rates/" + mine->id), ::testing::HasSubstr("\"rate\":1500"));

  // Gets the same preference store as the offline repository; through it the waiting duel passes
  // from one to the other.
  auto online = h.RepositoryOf(deviceAt(h.urls), outbox);
  online->RetryOutbox();
  ASSERT_TRUE(h.WaitForEmptyOutbox(outbox));
  EXPECT_THAT(*h.Read("rates/" + mine->id), ::testing::HasSubstr("\"rate\":" + std::to_string(replay.newRates[0])));
  EXPECT_THAT(*h.Read("rates/" + theirs->id), ::testing::HasSubstr("\"rate\":" + std::to_string(replay.newRates[1])));
}

TEST(OnlineDuel, RateLimitsRefuseABusyDeviceAndAddress) {
  // Refills of one token an hour, so however slowly the requests go none comes back during the test.
  ApiLimits limits;
  limits.deviceRate = 1.0 / 3600;
  limits.deviceBurst = 2;
  limits.addressRate = 1.0 / 3600;
  limits.addressBurst = 6;
  testing::ServerHarness h(limits);
  // Servers started elsewhere do not take the limits given here, so this test needs those the
  // harness starts itself.
  if (!h.Available() || !h.InProcess()) GTEST_SKIP() << "needs servers with their limits set here";
  auto device = h.NewRegisteredDevice();  // one token of the address
  auto c = MakeCharactor();
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i)
    statuses.push_back(h.Signed(*device, "PUT", "/v1/characters/" + c->id, c->ToJson()).status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429})) << "the device's bucket holds two";
  // Registering took one token of the address and the three uploads took three, the refused one
  // included. These two reads use up the fifth and sixth, so the next request is the seventh and
  // is refused.
  for (int i = 0; i < 2; ++i) (void)h.Raw("GET", "/v1/rates/count", "");
  auto answer = h.Raw("GET", "/v1/rates/count", "");
  EXPECT_EQ(answer.status, 429) << "the address's bucket holds six: " << answer.body;
  // Asked while the address has no token left, so an answer of 200 means the limit is not applied
  // to this path.
  EXPECT_EQ(h.Raw("GET", "/health", "").status, 200) << "health is never limited";
}

}  // namespace
}  // namespace doodle::server
