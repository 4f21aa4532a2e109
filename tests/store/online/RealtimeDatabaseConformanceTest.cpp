/*
 * Holds the SQLite, Redis and Redis Cluster databases to one contract, by running the same cases
 * against each of them. A case gets a fresh store from MakeTestBackend and talks to it through
 * small helpers that turn the asynchronous calls into blocking ones. Most cases write a few nodes,
 * then read them back by path, query and count, so that values and indexes are checked against
 * each other. Refused writes are followed by reads where it matters that nothing changed. Backends
 * that are not available are skipped with their reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/Guid.h"
#include "store/RemoteTreeLayout.h"
#include "store/online/OnlineBackends.h"

namespace doodle::store {
namespace {

using testing::Await;
using testing::P;

class RealtimeDatabaseConformance : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    backend_ = testing::MakeTestBackend(GetParam());
    if (!backend_->database) GTEST_SKIP() << backend_->skipReason;
    // Borrowed from backend_, which stays the owner; the pointer is dead once backend_->database
    // is reset.
    db_ = backend_->database.get();
  }

  // Has two layers: the Result says whether the read worked and the optional whether a value was
  // there. That is why the cases write ** to reach the text.
  Result<std::optional<std::string>> Get(std::string_view path) {
    return Await<Result<std::optional<std::string>>>([&](auto done) { db_->Get(P(path), done); }).value;
  }
  Status Set(std::string_view path, std::string json) {
    // The database call receives its own view of json while this frame waits in Await, so the text
    // outlives the call.
    return Await<Status>([&](auto done) { db_->Set(P(path), json, done); }).value;
  }
  Status Remove(std::string_view path) {
    return Await<Status>([&](auto done) { db_->Remove(P(path), done); }).value;
  }
  Result<std::vector<DatabaseChild>> Query(std::string_view path, const DatabaseQuery& q) {
    return Await<Result<std::vector<DatabaseChild>>>([&](auto done) { db_->Query(P(path), q, done); }).value;
  }
  Result<int64_t> Count(std::string_view path, const DatabaseQuery& q) {
    return Await<Result<int64_t>>([&](auto done) { db_->Count(P(path), q, done); }).value;
  }
  // Gives the smallest rate record used here, with a fixed tick count so that the text can be
  // compared byte for byte: "a" and 1500 give {"id":"a","rate":1500,"lastupdatedTicks":7}.
  static std::string RateJson(const std::string& id, int rate) {
    return R"({"id":")" + id + R"(","rate":)" + std::to_string(rate) + R"(,"lastupdatedTicks":7})";
  }
  // Keeps the order of the result, so comparing the keys checks the sorting as well as the
  // selection.
  static std::vector<std::string> Keys(const std::vector<DatabaseChild>& children) {
    std::vector<std::string> keys;
    for (const auto& c : children) keys.push_back(c.key);
    return keys;
  }

  std::unique_ptr<testing::TestBackend> backend_;
  RealtimeDatabase* db_ = nullptr;
};

TEST_P(RealtimeDatabaseConformance, SetGetReplaceRemoveRoundTripRawJson) {
  // A missing node is a successful read without a value, not an error.
  EXPECT_FALSE(Get("charactors/a1")->has_value());
  ASSERT_TRUE(Set("charactors/a1", R"({"id":"a1","name":"x"})"));
  EXPECT_EQ(**Get("charactors/a1"), R"({"id":"a1","name":"x"})");
  // A path below the record reads one field as JSON text, so a string keeps its quotes.
  EXPECT_EQ(**Get("charactors/a1/name"), R"("x")");
  ASSERT_TRUE(Set("charactors/a1", R"({"id":"a1","name":"y"})"));
  EXPECT_EQ(**Get("charactors/a1"), R"({"id":"a1","name":"y"})");
  ASSERT_TRUE(Remove("charactors/a1"));
  EXPECT_FALSE(Get("charactors/a1")->has_value());
  ASSERT_TRUE(Remove("charactors/a1")) << "removing nothing succeeds";
  ASSERT_TRUE(Set("charactors/a2", "{}"));
  ASSERT_TRUE(Set("charactors/a2", "null"));
  EXPECT_FALSE(Get("charactors/a2")->has_value()) << "writing null removes";
}

// Another program may store anything: a value larger than any record is refused by its length,
// without its text being fetched, and a query passes over it.
TEST_P(RealtimeDatabaseConformance, ValuesLargerThanARecordAreRefusedByLength) {
  // One byte above the cap, and b1 below is exactly at it, so the pair pins down the limit on both
  // sides. Neither text is JSON, which Set would refuse, so they go in through writeRaw.
  const std::string big(RemoteTreeLayout::kMaxRecordBytes + 1, 'x');
  backend_->writeRaw("charactors", "b2", big);
  backend_->writeRaw("charactors", "b1", std::string(RemoteTreeLayout::kMaxRecordBytes, 'y'));
  ASSERT_TRUE(Set("charactors/b3", R"({"id":"b3"})"));
  auto got = Get("charactors/b2");
  ASSERT_FALSE(got);
  // The message has to name the real length, so whoever reads it can see how far over the cap the
  // value was.
  EXPECT_NE(got.message().find(std::to_string(big.size())), std::string::npos) << got.message();
  EXPECT_NE(got.message().find("not fetched"), std::string::npos) << got.message();
  EXPECT_EQ((*Get("charactors/b1"))->size(), RemoteTreeLayout::kMaxRecordBytes) << "the cap itself is allowed";
  auto all = Query("charactors", DatabaseQuery::OrderByKey());
  ASSERT_TRUE(all) << all.message();
  // One oversized record must not spoil the query: b2 is left out and its neighbours still come
  // back in key order.
  EXPECT_EQ(Keys(*all), (std::vector<std::string>{"b1", "b3"}));
}

TEST_P(RealtimeDatabaseConformance, CountersReadAsIntegersAndAsTheirOwner) {
  EXPECT_FALSE(Get("user-ratings/c1/likeCount")->has_value());
  ASSERT_TRUE(Set("user-ratings/c1/likeCount", "41"));
  EXPECT_EQ(**Get("user-ratings/c1/likeCount"), "41");
  // The owner is not written as a record here; it is put together from its counter. The next write
  // goes the other way and sets the counter through its owner.
  EXPECT_EQ(**Get("user-ratings/c1"), R"({"likeCount":41})");
  ASSERT_TRUE(Set("report/c1", R"({"reportCount":2})"));
  EXPECT_EQ(**Get("report/c1/reportCount"), "2");
}

TEST_P(RealtimeDatabaseConformance, RefusesNodesOutsideTheTreeAndBadValues) {
  struct Case {
    const char* path;
    const char* json;
  };
  // Covers an unknown root, a path that is too deep, values that are no object or no JSON, a rate
  // that is text or missing, a counter that is text, an unknown counter, a whole collection, and a
  // single field, which can be read but not written.
  for (const Case& c :
       {Case{"nowhere/x", "{}"}, Case{"charactors/a/b/c", "{}"}, Case{"charactors/a", "[1]"},
        Case{"charactors/a", "{bad"}, Case{"rates/a", R"({"rate":"high"})"}, Case{"rates/a", R"({"id":"a"})"},
        Case{"user-ratings/a/likeCount", R"("many")"}, Case{"user-ratings/a/other", "1"}, Case{"charactors", "{}"},
        Case{"charactors/a/name", R"("x")"}}) {
    Status s = Set(c.path, c.json);
    EXPECT_FALSE(s) << c.path << " = " << c.json;
    if (!s) {
      EXPECT_FALSE(s.message().empty());
    }
  }
  // The length limit also holds for Set, not only for values another program stored.
  EXPECT_FALSE(Set("charactors/a", std::string(RemoteTreeLayout::kMaxRecordBytes + 1, ' ')));
  // These paths fail already when parsed, so no database call could be made with them.
  EXPECT_FALSE(DatabasePath::Parse("charactors/../x"));
  EXPECT_FALSE(DatabasePath::Parse("charactors//x"));
  EXPECT_FALSE(DatabasePath::Parse("charactors/a b"));
  EXPECT_FALSE(DatabasePath::Parse(""));
}

TEST_P(RealtimeDatabaseConformance, QueriesByKeyHonourBoundsAndLimits) {
  // Written out of order, so a sorted answer must come from the store and not from the order of
  // insertion.
  for (const char* id : {"b", "d", "a", "c", "e"}) ASSERT_TRUE(Set(std::string("charactors/") + id, "{}"));
  using V = std::vector<std::string>;
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey())), (V{"a", "b", "c", "d", "e"}));
  // The bound need not exist as a key: "bb" sorts after "b" and before "c", so the first match is
  // "c".
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey().StartAtKey("bb").LimitToFirst(1))), (V{"c"}));
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey().StartAtKey("c").LimitToFirst(2))), (V{"c", "d"}));
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey().StartAtKey("f").LimitToFirst(1))), (V{}));
  // LimitToLast keeps the two keys nearest the upper bound but still returns them in ascending
  // order.
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey().EndAtKey("c").LimitToLast(2))), (V{"b", "c"}));
  EXPECT_EQ(Keys(*Query("charactors", DatabaseQuery::OrderByKey().StartAtKey("b").EndAtKey("d"))), (V{"b", "c", "d"}));
  EXPECT_EQ(*Count("charactors", DatabaseQuery::OrderByKey().StartAtKey("b")), 4);
  // Reading a collection gives one JSON object with the ids as keys, in key order.
  EXPECT_EQ(**Get("charactors"), R"({"a":{},"b":{},"c":{},"d":{},"e":{}})");
  // Not every node can be queried: user-ratings refuses even an order by key, and charactors has
  // no order by name.
  EXPECT_FALSE(Query("user-ratings", DatabaseQuery::OrderByKey()));
  EXPECT_FALSE(Query("charactors", DatabaseQuery::OrderByChild("name")));
}

TEST_P(RealtimeDatabaseConformance, QueriesByRateOrderTiesByKeyAndCount) {
  // r3 and r1 share 1500 and are written in the wrong order, so the tie can only be settled by
  // key.
  std::vector<std::pair<std::string, int>> rates{{"r3", 1500}, {"r1", 1500}, {"r2", 1400}, {"r4", 1600}, {"r0", 900}};
  for (const auto& [id, rate] : rates) ASSERT_TRUE(Set("rates/" + id, RateJson(id, rate)));
  using V = std::vector<std::string>;
  auto byRate = DatabaseQuery::OrderByChild("rate");
  EXPECT_EQ(Keys(*Query("rates", byRate)), (V{"r0", "r2", "r1", "r3", "r4"}));
  EXPECT_EQ(Keys(*Query("rates", DatabaseQuery(byRate).StartAtValue(1450).LimitToFirst(2))), (V{"r1", "r3"}));
  // The upper bound includes its value: 1500 still takes in r1 and r3, while 1499 on the next line
  // falls back to r0 and r2.
  EXPECT_EQ(Keys(*Query("rates", DatabaseQuery(byRate).EndAtValue(1500).LimitToLast(2))), (V{"r1", "r3"}));
  EXPECT_EQ(Keys(*Query("rates", DatabaseQuery(byRate).EndAtValue(1499).LimitToLast(2))), (V{"r0", "r2"}));
  EXPECT_EQ(Query("rates", DatabaseQuery(byRate).StartAtValue(1600))->at(0).json, RateJson("r4", 1600));
  EXPECT_EQ(*Count("rates", DatabaseQuery(byRate).StartAtValue(1500)), 3);
  // Bounds may be fractions. 1500.5 leaves out both records at 1500 and counts only the one at
  // 1600.
  EXPECT_EQ(*Count("rates", DatabaseQuery(byRate).StartAtValue(1500.5)), 1);
  EXPECT_EQ(*Count("rates", DatabaseQuery(byRate).StartAtValue(1401).EndAtValue(1599)), 2);
  EXPECT_EQ(*Count("rates", DatabaseQuery(byRate)), 5);
  // A changed rate moves in the index; a removed one leaves it.
  ASSERT_TRUE(Set("rates/r0", RateJson("r0", 2000)));
  ASSERT_TRUE(Remove("rates/r4"));
  // r0 went from 900 to 2000 and so from first place to last. If its old index entry had stayed,
  // it would appear twice or in the old place.
  EXPECT_EQ(Keys(*Query("rates", byRate)), (V{"r2", "r1", "r3", "r0"}));
  EXPECT_EQ(*Count("rates", DatabaseQuery(byRate).StartAtValue(1600)), 1);
  EXPECT_EQ(**Get("rates/r0/rate"), "2000");
}

// Each board is a collection of its own under "leaderboards", indexed by score like "rates" by rate.
TEST_P(RealtimeDatabaseConformance, BoardsOrderByScoreKeepApartAndRefuseBadIds) {
  const std::string a = "00000000-0000-4000-8000-00000000000a", b = "00000000-0000-4000-8000-00000000000b",
                    c = "00000000-0000-4000-8000-00000000000c", d = "00000000-0000-4000-8000-00000000000d";
  auto entry = [](const std::string& id, int score) {
    return R"({"playerId":")" + id + R"(","name":"n","score":)" + std::to_string(score) + R"(,"lastupdatedTicks":1})";
  };
  // b and c tie at 70 and c is written first, so the order again shows that ties go by key.
  for (const auto& [id, score] : std::vector<std::pair<std::string, int>>{{c, 70}, {a, 50}, {b, 70}, {d, 10}})
    ASSERT_TRUE(Set("leaderboards/gauntlet/" + id, entry(id, score)));
  // The same player on a second board with a far higher score; if the boards shared an index, the
  // counts and orders below would be off.
  ASSERT_TRUE(Set("leaderboards/other-board/" + a, entry(a, 999)));
  using V = std::vector<std::string>;
  auto byScore = DatabaseQuery::OrderByChild("score");
  EXPECT_EQ(Keys(*Query("leaderboards/gauntlet", byScore)), (V{d, a, b, c}));
  EXPECT_EQ(Keys(*Query("leaderboards/gauntlet", DatabaseQuery(byScore).LimitToLast(3))), (V{a, b, c}));
  EXPECT_EQ(Keys(*Query("leaderboards/gauntlet", DatabaseQuery(byScore).StartAtValue(60).LimitToFirst(1))), (V{b}));
  // 51 shuts out a with 50 and d with 10, leaving the two players at 70.
  EXPECT_EQ(*Count("leaderboards/gauntlet", DatabaseQuery(byScore).StartAtValue(51)), 2);
  EXPECT_EQ(*Count("leaderboards/gauntlet", DatabaseQuery(byScore)), 4);
  EXPECT_EQ(*Count("leaderboards/gauntlet", DatabaseQuery::OrderByKey()), 4);
  EXPECT_EQ(Keys(*Query("leaderboards/gauntlet", DatabaseQuery::OrderByKey().LimitToFirst(2))), (V{a, b}));
  EXPECT_EQ(*Count("leaderboards/other-board", DatabaseQuery(byScore)), 1);
  EXPECT_EQ(**Get("leaderboards/gauntlet/" + d + "/score"), "10");
  // A changed score moves in its board's index; a removed one leaves it.
  ASSERT_TRUE(Set("leaderboards/gauntlet/" + d, entry(d, 80)));
  ASSERT_TRUE(Remove("leaderboards/gauntlet/" + c));
  // d rose from 10 to 80 and passes a at 50 and b at 70, while c is gone.
  EXPECT_EQ(Keys(*Query("leaderboards/gauntlet", byScore)), (V{a, b, d}));
  EXPECT_EQ(*Count("leaderboards/gauntlet", DatabaseQuery(byScore).StartAtValue(71)), 1);
  EXPECT_FALSE(Get("leaderboards/gauntlet/" + c)->has_value());
  EXPECT_TRUE(Get("leaderboards/gauntlet")->has_value());

  // Board ids with capitals or too many characters, player ids that are not lower-case GUIDs, and
  // paths that stop short of an entry are all refused, even though the JSON itself is good.
  for (const char* path :
       {"leaderboards/Gauntlet/00000000-0000-4000-8000-00000000000a", "leaderboards/gauntlet/not-a-guid",
        "leaderboards/gauntlet/0000000A-0000-4000-8000-000000000000",
        "leaderboards/a-board-id-far-longer-than-thirty-two/00000000-0000-4000-8000-00000000000a",
        "leaderboards/gauntlet", "leaderboards"})
    EXPECT_FALSE(Set(path, entry(a, 1))) << path;
  // The last value is a proper number but does not fit a 32-bit score.
  for (const char* json : {R"({"score":"high"})", R"({"name":"no score"})", "[1]", R"({"score":5000000000})"})
    EXPECT_FALSE(Set("leaderboards/gauntlet/" + a, json)) << json;
  // A good score does not excuse an overlong entry; this name alone has 2000 characters.
  EXPECT_FALSE(Set("leaderboards/gauntlet/" + a, R"({"score":1,"name":")" + std::string(2000, 'x') + R"("})"));
  EXPECT_FALSE(Get("leaderboards"));
  EXPECT_FALSE(Query("leaderboards", DatabaseQuery::OrderByKey()));
  // Each kind of collection has its own sort field: boards take score and rates take rate, and
  // neither accepts the other's.
  EXPECT_FALSE(Query("leaderboards/gauntlet", DatabaseQuery::OrderByChild("rate")));
  EXPECT_FALSE(Query("rates", DatabaseQuery::OrderByChild("score")));
  EXPECT_EQ(**Get("leaderboards/gauntlet/" + a + "/score"), "50") << "refused writes change nothing";
}

TEST_P(RealtimeDatabaseConformance, TransactionsCommitOrAbort) {
  // Update functions get the current value, or nullopt if there is none, and return the value to
  // store.
  auto run = [&](std::string_view path, TransactionUpdate update) {
    return Await<Result<TransactionOutcome>>([&](auto done) { db_->RunTransaction(P(path), update, done); }).value;
  };
  auto plusOne = [](const std::optional<std::string>& current) -> std::optional<std::string> {
    return std::to_string(current ? std::stoll(*current) + 1 : 1);
  };
  auto first = run("user-ratings/t/likeCount", plusOne);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->committed);
  EXPECT_EQ(first->value, "1");
  EXPECT_EQ(run("user-ratings/t/likeCount", plusOne)->value, "2");
  // Returning nullopt aborts. The outcome is still a success, with committed false and the value
  // that was left in place.
  auto aborted = run("user-ratings/t/likeCount", [](const auto&) { return std::optional<std::string>{}; });
  EXPECT_FALSE(aborted->committed);
  EXPECT_EQ(aborted->value, "2");
  auto record = run("charactors/t", [](const auto& current) {
    return std::optional<std::string>{current ? R"({"n":2})" : R"({"n":1})"};
  });
  // A record that does not exist yet reaches the update as nullopt, so the first branch taken is
  // the one for n = 1.
  EXPECT_EQ(record->value, R"({"n":1})");
  EXPECT_FALSE(run("user-ratings/t/likeCount", [](const auto&) { return std::optional<std::string>{"\"x\""}; }))
      << "the new value is checked like any write";
  EXPECT_EQ(**Get("user-ratings/t/likeCount"), "2");
}

TEST_P(RealtimeDatabaseConformance, IncrementAppliesItsWritesOnceTheThresholdIsReached) {
  auto increment = [&](std::vector<ConditionalWrite> writes) {
    // Adds 1 with a threshold of 2, so the first call only counts and the second one also applies
    // the writes.
    return Await<Result<int64_t>>([&](auto done) { db_->Increment(P("report/x/reportCount"), 1, 2, writes, done); })
        .value;
  };
  ASSERT_TRUE(Set("charactors/x", R"({"v":1})"));
  // Together the two writes move the record: one stores the copy, and the one with nullopt removes
  // the original.
  std::vector<ConditionalWrite> move{{P("reported-charactors/x"), R"({"v":1})"}, {P("charactors/x"), std::nullopt}};
  EXPECT_EQ(*increment(move), 1);
  EXPECT_TRUE(Get("charactors/x")->has_value());
  EXPECT_FALSE(Get("reported-charactors/x")->has_value());
  EXPECT_EQ(*increment(move), 2);
  EXPECT_FALSE(Get("charactors/x")->has_value());
  EXPECT_EQ(**Get("reported-charactors/x"), R"({"v":1})");
  // The key index has to lose the record too, or the count would still be 1 after the value is
  // gone.
  EXPECT_EQ(*Count("charactors", DatabaseQuery::OrderByKey()), 0);
  std::vector<ConditionalWrite> bad{{P("charactors/y"), "[not json"}};
  // The counter already stands at 2, so a third call would apply its writes. Since one of them is
  // bad JSON, the whole request is refused, the increment included.
  EXPECT_FALSE(increment(bad));
  EXPECT_EQ(**Get("report/x/reportCount"), "2") << "a refused write leaves the counter as it was";
}

// A retry of a request whose answer was lost gets the first answer again and counts nothing more.
TEST_P(RealtimeDatabaseConformance, AnIncrementRequestCountsOnceHoweverOftenItIsSent) {
  auto once = [&](const std::string& request, std::vector<ConditionalWrite> writes = {}) {
    return Await<Result<int64_t>>(
               [&](auto done) { db_->IncrementOnce(P("report/x/reportCount"), request, 1, 2, writes, done); })
        .value;
  };
  ASSERT_TRUE(Set("charactors/x", R"({"v":1})"));
  std::vector<ConditionalWrite> move{{P("reported-charactors/x"), R"({"v":1})"}, {P("charactors/x"), std::nullopt}};
  EXPECT_EQ(*once("r-1", move), 1);
  // The answer is the remembered 1. Had the retry counted, the result would be 2 and the record
  // would have been moved.
  EXPECT_EQ(*once("r-1", move), 1) << "the same request again";
  EXPECT_TRUE(Get("charactors/x")->has_value());
  EXPECT_EQ(*once("r-2", move), 2);
  EXPECT_FALSE(Get("charactors/x")->has_value()) << "the threshold's writes ran with the second request";
  // Puts a record back on purpose: if the retry of r-2 ran the writes again, it would be removed a
  // second time.
  ASSERT_TRUE(Set("charactors/x", R"({"v":2})"));
  EXPECT_EQ(*once("r-2", move), 2);
  EXPECT_TRUE(Get("charactors/x")->has_value()) << "and do not run again with its retry";
  EXPECT_EQ(**Get("report/x/reportCount"), "2");
  // The request id has to follow the rules of a path segment, and the spaces break them.
  EXPECT_FALSE(once("not a segment"));
}

// Scripts go by their digest; a server that lost them (restarted, flushed) is sent them again.
TEST_P(RealtimeDatabaseConformance, AStoreThatForgotItsScriptsIsSentThemAgain) {
  if (!backend_->forgetScripts) GTEST_SKIP() << "no scripts on this backend";
  // near and like exercise a query and an increment. Both run once before the flush, so the client
  // has already used their scripts when the server forgets them.
  auto near = [&] {
    return Keys(*Query("rates", DatabaseQuery::OrderByChild("rate").StartAtValue(1450).LimitToFirst(1)));
  };
  auto like = [&] {
    return *Await<Result<int64_t>>([&](auto done) {
              db_->Increment(P("user-ratings/x/likeCount"), 1, 1000, {}, done);
            }).value;
  };
  ASSERT_TRUE(Set("rates/a", RateJson("a", 1500)));
  EXPECT_EQ(near(), std::vector<std::string>{"a"});
  EXPECT_EQ(like(), 1);
  backend_->forgetScripts();
  // b at 1460 lies nearer to 1450 than a at 1500, so the new answer shows that the query really
  // ran again on the new data.
  ASSERT_TRUE(Set("rates/b", RateJson("b", 1460)));
  EXPECT_EQ(near(), std::vector<std::string>{"b"});
  EXPECT_EQ(like(), 2);
  EXPECT_EQ(**Get("rates/b/rate"), "1460");
}

TEST_P(RealtimeDatabaseConformance, BulkWritesLandTogether) {
  std::vector<std::pair<DatabasePath, std::string>> values;
  // The rates run from 1000 to 1009 and repeat, which puts 25 of the 250 records on each value;
  // the count from 1009 upwards is therefore 25.
  for (int i = 0; i < 250; ++i) {
    std::string id = "k" + std::to_string(1000 + i);
    values.emplace_back(P("rates/" + id), RateJson(id, 1000 + i % 10));
  }
  ASSERT_TRUE(Await<Status>([&](auto done) { db_->SetMany(values, done); }).value);
  EXPECT_EQ(*Count("rates", DatabaseQuery::OrderByChild("rate")), 250);
  EXPECT_EQ(*Count("rates", DatabaseQuery::OrderByChild("rate").StartAtValue(1009)), 25);
  // One record without a rate makes the whole bulk write fail, although the other 250 entries are
  // valid.
  values.emplace_back(P("rates/bad"), "{}");
  EXPECT_FALSE(Await<Status>([&](auto done) { db_->SetMany(values, done); }).value);
}

TEST_P(RealtimeDatabaseConformance, CompletesOnAWorkerThreadExactlyOnce) {
  std::atomic<int> calls{0};
  auto caller = std::this_thread::get_id();
  auto got = Await<std::thread::id>([&](auto done) {
    db_->Get(P("charactors/none"), [&, done](auto) {
      // Counted before done, because done wakes the waiting test thread.
      ++calls;
      done(std::this_thread::get_id());
    });
  });
  EXPECT_NE(got.value, caller);
  // A refused request completes the same way: later, elsewhere, once.
  auto refused = Await<std::thread::id>([&](auto done) {
    db_->Set(P("nowhere/x"), "{}", [&, done](Status s) {
      EXPECT_FALSE(s);
      ++calls;
      done(std::this_thread::get_id());
    });
  });
  EXPECT_NE(refused.value, caller);
  // Destroying the database first means a completion that came twice has run by now and shows in
  // the count. It also keeps a late one from touching calls after this frame has ended. db_ must
  // not be used from here on.
  backend_->database.reset();  // shutting down waits for every completion
  EXPECT_EQ(calls.load(), 2);
}

// The backend name serves as the parameter and as the suffix of the test name, so one backend can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Backends, RealtimeDatabaseConformance, ::testing::Values("sqlite", "redis", "cluster"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace doodle::store
