// Faults on a private Redis Cluster that this binary may break: run it under
// scripts/with-redis-cluster of its own (CTest does), never on a cluster shared with other tests.
// The cases run in order; the last one stops the whole cluster.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "platform/Guid.h"
#include "store/RemoteOutbox.h"
#include "store/online/OnlineBackends.h"
#include "store/online/RemoteFixtures.h"
#include "store/redis/RedisKeyLayout.h"
#include "store/redis/RedisRealtimeDatabase.h"
#include "store/redis/RedisSlot.h"
#include "store/redis/RedisSlotMap.h"

namespace doodle::store {
namespace {

using namespace std::chrono_literals;
using redis::RedisConnection;
using redis::RedisNodeAddress;
using redis::RedisReply;
using redis::RedisSlot;
using testing::Await;
using testing::P;

using Clock = std::chrono::steady_clock;

// Talks to the cluster's nodes directly, as an operator would with redis-cli.
class ClusterAdmin {
 public:
  // An entry that does not parse ends the test here, since the parsed address is dereferenced at
  // once. Nodes keep the order of the list, which is also the order in which they are asked.
  explicit ClusterAdmin(std::vector<std::string> nodes) {
    for (const auto& n : nodes) nodes_.push_back(*RedisNodeAddress::Parse(n));
  }
  // Opens a connection of its own for this one command, so a node that died or changed role in
  // between leaves no stale connection behind. A node that cannot be reached gives an error
  // result; a command the server refuses still gives a reply, which is why callers look at the
  // reply type too.
  Result<RedisReply> On(const RedisNodeAddress& node, const std::vector<std::string>& args) {
    RedisConnection c(redis::RedisOptions{}, node.host, node.port);
    if (auto s = c.Connect(); !s) return s.error();
    return c.Command(args);
  }
  std::string Id(const RedisNodeAddress& node) { return On(node, {"CLUSTER", "MYID"})->text; }
  // The master serving the slot, asked of any node that answers.
  std::optional<RedisNodeAddress> MasterOf(int slot) {
    // Dead nodes, replies other than an array and maps without the slot are passed over, so this
    // still works after a kill. The answer is the view of the first node that names a master, and
    // during a failover that view may still name the old one.
    for (const auto& n : nodes_) {
      auto reply = On(n, {"CLUSTER", "SLOTS"});
      if (!reply || reply->type != RedisReply::Type::Array) continue;
      auto map = redis::RedisSlotMap::FromClusterSlots(*reply, n);
      if (map && map->Find(slot)) return map->Find(slot)->master;
    }
    return std::nullopt;
  }
  // Like MasterOf, takes the first map that can be read; an empty list means no node gave one.
  std::vector<RedisNodeAddress> Masters() {
    for (const auto& n : nodes_) {
      auto reply = On(n, {"CLUSTER", "SLOTS"});
      if (!reply || reply->type != RedisReply::Type::Array) continue;
      if (auto map = redis::RedisSlotMap::FromClusterSlots(*reply, n)) return map->Masters();
    }
    return {};
  }
  // Signals the process by the id the node reports about itself, so the nodes must run on this
  // machine under a user this test may signal. SIGKILL leaves the node no time to save, hand over
  // or say goodbye. A failed ASSERT here leaves only this method; the calling test goes on.
  void Kill(const RedisNodeAddress& node) {
    auto info = On(node, {"INFO", "server"});
    ASSERT_TRUE(info);
    // The label is 11 characters long, so the number starts at at + 11, and stol stops at the end
    // of that line.
    auto at = info->text.find("process_id:");
    ASSERT_NE(at, std::string::npos);
    ::kill(static_cast<pid_t>(std::stol(info->text.substr(at + 11))), SIGKILL);
  }
  const std::vector<RedisNodeAddress>& Nodes() const { return nodes_; }

 private:
  std::vector<RedisNodeAddress> nodes_;
};

class ClusterFaultTest : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT leaves admin_ and db_ null; googletest then does not run the test
  // body, so the cases may use both without a check.
  void SetUp() override {
    nodes_ = testing::TestClusterNodes();
    if (nodes_.empty() || !std::getenv("DOODLE_CLUSTER_FAULTS"))
      GTEST_SKIP() << "needs a private cluster: DOODLE_CLUSTER_FAULTS=1 scripts/with-redis-cluster "
                   << "this binary";
    admin_ = std::make_unique<ClusterAdmin>(nodes_);
    options_.cluster = nodes_;
    options_.keyPrefix = "fault:" + platform::NewGuid() + ":";
    // Short limits keep the price of a dead node small: the hammer below allows 5000 ms for its
    // slowest request, with retries included.
    options_.connectTimeoutMs = 300;
    options_.commandTimeoutMs = 1000;
    options_.maxBackoffMs = 400;
    auto db = redis::RedisRealtimeDatabase::Open(options_);
    ASSERT_TRUE(db);
    // Ownership moves from the unique_ptr to a shared_ptr whose last owner calls
    // RealtimeDatabase::Release in place of a plain delete.
    db_ = std::shared_ptr<RealtimeDatabase>(db->release(), &RealtimeDatabase::Release);
  }

  // Gives the key under which the database stores this node, so a test can work out its slot or
  // move it by hand. The prefix must be the one db_ was opened with, or the key names nothing.
  std::string KeyOf(std::string_view collection, const std::string& id) const {
    TreeNode n;
    n.collection = std::string(collection);
    n.id = id;
    return redis::RedisKeyLayout(options_.keyPrefix, 16).ValueKey(n);
  }
  // A failed read and a missing value both come back as nullopt, but the failed one has already
  // marked the test as failed, so callers may read nullopt as "not there".
  std::optional<std::string> Read(const std::string& path) {
    auto got = Await<Result<std::optional<std::string>>>([&](auto done) { db_->Get(P(path), done); }).value;
    EXPECT_TRUE(got) << path << ": " << got.message();
    return got ? *got : std::nullopt;
  }

  std::vector<std::string> nodes_;
  std::unique_ptr<ClusterAdmin> admin_;
  redis::RedisOptions options_;
  std::shared_ptr<RealtimeDatabase> db_;
};

TEST_F(ClusterFaultTest, ReadsGoToReplicasWhenAsked) {
  // The slot map lists a replica only once it has copied something.
  ASSERT_TRUE(Await<Status>([&](auto done) { db_->Set(P("charactors/warm"), "{}", done); }).value);
  // Polls for up to 10 s and goes on even if time runs out; the expectations at the end then
  // decide.
  for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(50ms)) {
    auto reply = admin_->On(admin_->Nodes().front(), {"CLUSTER", "SLOTS"});
    auto map = reply ? redis::RedisSlotMap::FromClusterSlots(*reply, admin_->Nodes().front())
                     : Result<redis::RedisSlotMap>(reply.error());
    // An empty map has no ranges to object to and would pass the loop below, so it is ruled out
    // first.
    bool all = map && !map->Empty();
    for (const auto& range : map ? map->Ranges() : std::vector<redis::RedisSlotMap::Range>{})
      all = all && !range.replicas.empty();
    if (all) break;
  }
  // A second client with the same key prefix, so it sees the same data as db_ and differs only in
  // where it reads.
  auto options = options_;
  options.readFromReplicas = true;
  auto opened = redis::RedisRealtimeDatabase::Open(options);
  ASSERT_TRUE(opened);
  std::shared_ptr<RealtimeDatabase> db(opened->release(), &RealtimeDatabase::Release);
  // Adds up the read-only script calls counted by the nodes that are replicas at this moment. The
  // counters run on from earlier work, so only the difference between two calls of this lambda
  // says anything.
  auto evalsOnReplicas = [&] {
    long calls = 0;
    for (const auto& node : admin_->Nodes()) {
      auto role = admin_->On(node, {"INFO", "replication"});
      if (!role || role->text.find("role:slave") == std::string::npos) continue;
      auto stats = admin_->On(node, {"INFO", "commandstats"});
      // Reads run as read-only scripts, the only kind a replica serves, whole or by digest.
      for (const std::string name : {"cmdstat_eval_ro:calls=", "cmdstat_evalsha_ro:calls="}) {
        // Each name ends in "calls=", so the number follows directly:
        // "cmdstat_eval_ro:calls=12,usec=..." adds 12. A script command that was not yet used has
        // no line and adds nothing.
        auto at = stats ? stats->text.find(name) : std::string::npos;
        if (at != std::string::npos) calls += std::stol(stats->text.substr(at + name.size()));
      }
    }
    return calls;
  };
  const long before = evalsOnReplicas();
  const std::string id = platform::NewGuid();
  ASSERT_TRUE(Await<Status>([&](auto done) { db->Set(P("charactors/" + id), R"({"v":1})", done); }).value);
  std::optional<std::string> seen;
  // Replication runs behind the master, so the first reads may find nothing. The loop asks again
  // every 10 ms, for at most 5 s, until the written text shows up.
  for (auto until = Clock::now() + 5s; seen != R"({"v":1})" && Clock::now() < until;) {
    seen = *Await<Result<std::optional<std::string>>>([&](auto done) { db->Get(P("charactors/" + id), done); }).value;
    if (seen != R"({"v":1})") std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(seen, R"({"v":1})") << "a replica never caught up";
  EXPECT_GT(evalsOnReplicas(), before) << "no read reached a replica";
}

TEST_F(ClusterFaultTest, ASlotMigratedDuringReadsIsFollowedThroughAskAndMoved) {
  const std::string id = platform::NewGuid();
  const std::string rate = testing::RateJson(Rate(id, 1600, 3));
  const std::string record = testing::MakeCharactor(id)->ToJson();
  ASSERT_TRUE(Await<Status>([&](auto done) { db_->Set(P("rates/" + id), rate, done); }).value);
  ASSERT_TRUE(Await<Status>([&](auto done) { db_->Set(P("charactors/" + id), record, done); }).value);
  // The test counts on the rate, the record and the version key of one id sharing this slot,
  // through the {id} hash tag; otherwise moving one slot would not move all three.
  const int slot = RedisSlot::Of(KeyOf("rates", id));
  auto source = admin_->MasterOf(slot);
  ASSERT_TRUE(source);
  RedisNodeAddress target;
  // Any master other than the source will do as target; the loop keeps the last one it meets.
  for (const auto& m : admin_->Masters())
    if (m != *source) target = m;
  ASSERT_NE(target.port, 0);
  const std::string s = std::to_string(slot);
  // The target must be importing before the source starts migrating. In the other order the source
  // could send a client on with ASK to a node that is not yet ready to take the slot.
  ASSERT_EQ(admin_->On(target, {"CLUSTER", "SETSLOT", s, "IMPORTING", admin_->Id(*source)})->type,
            RedisReply::Type::Status);
  ASSERT_EQ(admin_->On(*source, {"CLUSTER", "SETSLOT", s, "MIGRATING", admin_->Id(target)})->type,
            RedisReply::Type::Status);

  // Half moved: the rate answers from the target through ASK, the record still from the source.
  auto moved = admin_->On(
      *source, {"MIGRATE", target.host, std::to_string(target.port), "", "0", "5000", "KEYS", KeyOf("rates", id)});
  ASSERT_TRUE(moved && moved->type == RedisReply::Type::Status) << (moved ? moved->text : moved.message());
  EXPECT_EQ(Read("rates/" + id), rate);
  EXPECT_EQ(Read("charactors/" + id), record);

  // All moved and the slot handed over: the old owner answers MOVED and the map follows.
  TreeNode version;
  auto rest = admin_->On(*source, {"MIGRATE", target.host, std::to_string(target.port), "", "0", "5000", "KEYS",
                                   KeyOf("charactors", id), options_.keyPrefix + "{" + id + "}:version"});
  ASSERT_TRUE(rest && rest->type == RedisReply::Type::Status) << (rest ? rest->text : rest.message());
  // Telling every master makes them agree on the new owner at once, without waiting for the news
  // to spread between the nodes.
  for (const auto& node : admin_->Masters()) admin_->On(node, {"CLUSTER", "SETSLOT", s, "NODE", admin_->Id(target)});
  EXPECT_EQ(Read("rates/" + id), rate);
  EXPECT_EQ(Read("charactors/" + id), record);
  ASSERT_TRUE(
      Await<Status>([&](auto done) { db_->Set(P("rates/" + id), testing::RateJson(Rate(id, 1700, 4)), done); }).value);
  // The rate index has to follow the write too: of the old 1600 and the new 1700 only the new one
  // lies at or above 1650, so the count is 1.
  auto rank = Await<Result<int64_t>>([&](auto done) {
                db_->Count(P("rates"), DatabaseQuery::OrderByChild("rate").StartAtValue(1650), done);
              }).value;
  EXPECT_EQ(*rank, 1);
  EXPECT_EQ(admin_->MasterOf(slot), target);
}

TEST_F(ClusterFaultTest, AMasterKilledDuringALikeAndReportHammerLosesNoAcknowledgedWrite) {
  // Characters on every master, so the killed one holds some of them.
  std::vector<std::string> ids;
  for (int i = 0; i < 24; ++i) ids.push_back(platform::NewGuid());
  for (const auto& id : ids)
    ASSERT_TRUE(Await<Status>([&](auto done) {
                  db_->Set(P("charactors/" + id), testing::MakeCharactor(id)->ToJson(), done);
                }).value);
  const int victimSlot = RedisSlot::Of(KeyOf("charactors", ids[0]));
  auto victim = admin_->MasterOf(victimSlot);
  ASSERT_TRUE(victim);

  // These tallies hold only what the database acknowledged; they are compared with the stored
  // counters at the end.
  std::map<std::string, std::atomic<int>> likes, reports;
  // Creates the entries before the threads start, so that a lookup from a thread finds its entry
  // and does not insert into a map the others are using.
  for (const auto& id : ids) likes[id], reports[id];
  std::atomic<bool> stop{false}, killed{false};
  std::atomic<int> failed{0}, okAfterFailover{0};
  std::atomic<int64_t> slowestMs{0};
  std::atomic<bool> failedOver{false};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&, t] {
      for (int n = 0; !stop; ++n) {
        // 7 and the 24 ids have no common factor, so each thread comes past every character.
        // Thread 1 visits 1, 8, 15, 22, 5 and so on.
        const std::string& id = ids[static_cast<size_t>(n * 7 + t) % ids.size()];
        // Odd threads report and even ones like. A report that brings the counter to 4 also moves
        // the record to reported-charactors; a like has no writes attached, so its huge threshold
        // does not matter.
        const bool report = t % 2 == 1;
        auto started = Clock::now();
        Result<int64_t> done = Await<Result<int64_t>>([&](auto finish) {
                                 if (report)
                                   db_->Increment(P("report/" + id + "/reportCount"), 1, 4,
                                                  {{P("reported-charactors/" + id), R"({"gone":true})"},
                                                   {P("charactors/" + id), std::nullopt}},
                                                  finish);
                                 else
                                   db_->Increment(P("user-ratings/" + id + "/likeCount"), 1,
                                                  std::numeric_limits<int64_t>::max(), {}, finish);
                               }).value;
        int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        // Keeps the maximum without a lock: a failed exchange loads the current value into seen,
        // and the loop ends once that is at least ms or the exchange succeeds.
        for (int64_t seen = slowestMs; ms > seen && !slowestMs.compare_exchange_weak(seen, ms);) {
        }
        // A failed call may still have been applied, with only its answer lost. It is therefore
        // left out of the tallies, and the pause keeps a failing thread from spinning.
        if (!done) {
          ++failed;
          EXPECT_FALSE(done.message().empty());
          std::this_thread::sleep_for(5ms);
          continue;
        }
        (report ? reports : likes)[id]++;
        // Counts successes in the very slot of the killed master that is being watched, and only
        // after the promotion was seen; successes on healthy masters would prove nothing.
        if (failedOver && RedisSlot::Of(KeyOf("charactors", id)) == victimSlot) ++okAfterFailover;
      }
    });
  // Lets the load run first, so that the kill hits writes in flight.
  std::this_thread::sleep_for(300ms);
  admin_->Kill(*victim);
  killed = true;
  // The replica takes over once the others have marked the master failed.
  auto deadline = Clock::now() + 20s;
  // The killed node no longer answers, so MasterOf asks the survivors, who go on naming the victim
  // until a replica is promoted.
  while (Clock::now() < deadline) {
    auto master = admin_->MasterOf(victimSlot);
    if (master && *master != *victim) break;
    std::this_thread::sleep_for(50ms);
  }
  failedOver = true;
  for (auto until = Clock::now() + 10s; okAfterFailover < 5 && Clock::now() < until;) std::this_thread::sleep_for(20ms);
  stop = true;
  // The tallies are final only after the join; a thread may still complete a call after stop is
  // set.
  for (auto& c : clients) c.join();

  ASSERT_NE(admin_->MasterOf(victimSlot), victim) << "no replica was promoted";
  EXPECT_GE(okAfterFailover.load(), 5) << "the backend did not follow the new master";
  EXPECT_GT(failed.load(), 0) << "the kill was not noticed; the hammer was too short";
  EXPECT_LT(slowestMs.load(), 5000) << "a request waited too long for a dead master";
  // Stored counts may exceed the tallies, because a write whose answer was lost can still have
  // landed, so the checks ask for "at least" and not for equality.
  for (const auto& id : ids) {
    auto like = Read("user-ratings/" + id + "/likeCount");
    auto report = Read("report/" + id + "/reportCount");
    EXPECT_GE(like ? std::stoi(*like) : 0, likes[id].load()) << id << ": an acknowledged like was lost";
    const int reported = report ? std::stoi(*report) : 0;
    EXPECT_GE(reported, reports[id].load()) << id << ": an acknowledged report was lost";
    // The counter and the writes tied to its threshold of 4 land together, so a counter that
    // survived at 4 or more must have its record moved as well.
    if (reported >= 4) {
      EXPECT_FALSE(Read("charactors/" + id).has_value()) << id;
      EXPECT_TRUE(Read("reported-charactors/" + id).has_value()) << id;
    }
  }
}

TEST_F(ClusterFaultTest, TheWholeClusterDownAnswersEveryReadWithinFiveSecondsAndKeepsWrites) {
  // The harness needs a living cluster to open its store, so it is built before the nodes are
  // stopped.
  testing::RemoteHarness h("cluster");
  ASSERT_TRUE(h.repository);
  auto c = testing::MakeCharactor();
  // The case before has already killed a node, and Kill asserts that its node answers; the PING
  // passes over dead ones.
  for (const auto& node : admin_->Nodes())
    if (admin_->On(node, {"PING"})) admin_->Kill(node);
  std::this_thread::sleep_for(100ms);

  // Checks only that an answer arrives, not what it says. The callback shares ownership of the
  // promise, so one that comes after the wait has given up still finds it alive.
  auto within = [](const char* what, auto start) {
    auto began = Clock::now();
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    start([promise](auto&&...) { promise->set_value(); });
    EXPECT_EQ(future.wait_for(5s), std::future_status::ready) << what << " did not answer";
    // The clock started before the call itself, so a call that blocks its caller is caught here
    // even if its answer is ready when the wait begins.
    EXPECT_LT(Clock::now() - began, 5s) << what;
  };
  within("rank", [&](auto done) { h.repository->CallbackRankFromRemote(1500, done); });
  within("rate and rank", [&](auto done) { h.repository->CallbackRateRankFromRemote(c->id, done); });
  within("random", [&](auto done) { h.repository->CallbackRandomCharactorsFromRemote(3, done); });
  within("near rate", [&](auto done) { h.repository->CallbackCharactorFromRemoteNearRate(c->id, 1500, done); });
  within("like count", [&](auto done) { h.repository->CallbackUserRatingLikeFromRemote(c, done); });
  within("like", [&](auto done) { h.repository->IncrementUserRatingLikeToRemote(*c, done); });
  within("report", [&](auto done) { h.repository->ReportCharactorToRemote(*c, done); });

  h.repository->MergeCharactorToRemote(*c);
  h.repository->MergeRateToRemote(Rate(c->id, 1510, 9));
  RemoteOutbox outbox(h.outboxStore);
  // Draining on each pass runs what is queued for the main thread while the test waits. The loop
  // ends at two entries, one for the record and one for the rate, or after 5 s.
  for (auto until = Clock::now() + 5s; outbox.Entries().size() < 2 && Clock::now() < until;) {
    h.mainThread->Drain();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(outbox.Entries().size(), 2u) << "the writes were not kept for later";
}

}  // namespace
}  // namespace doodle::store
