// Hostile requests, each family a table: every one refused with a clear error, nothing changed,
// and the server still healthy afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "platform/Guid.h"
#include "server/DuelReferee.h"
#include "server/ServerHarness.h"
#include "store/server/RequestSigning.h"

namespace doodle::server {
namespace {

using store::server::RequestSigning;
using ::testing::HasSubstr;
using testing::MakeCharactor;

// Each test gets its own harness and two registered devices; by convention alice_ uploads first
// and so owns the record, and mallory_ is the other party. gtest runs TearDown even after SetUp
// has skipped, so both have to cope with a harness that has no servers.
class ServerSecurity : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = std::make_unique<testing::ServerHarness>();
    // GTEST_SKIP returns from SetUp here, so the devices stay null; the test body, which
    // dereferences them freely, is then not run.
    if (!h_->Available()) GTEST_SKIP() << h_->skipReason;
    alice_ = h_->NewRegisteredDevice();
    mallory_ = h_->NewRegisteredDevice();
  }
  void TearDown() override {
    if (h_ && h_->Available()) {
      // An unsigned request to the first server (index 0 by default). It runs after the body, so a
      // server brought down by the last request of a test still fails that test.
      EXPECT_EQ(h_->Raw("GET", "/health", "").status, 200) << "the server is still up";
    }
  }
  // Whichever device calls this first for an id becomes its owner. The check is an EXPECT, so a
  // failed upload is reported and the test goes on.
  std::string Upload(const store::server::ServerRealtimeDatabase& device, const core::Charactor& c) {
    auto answer = h_->Signed(device, "PUT", "/v1/characters/" + c.id, c.ToJson());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.body;
  }
  // Whole seconds since 1970, the unit the signed timestamps are in: six minutes is 6 * 60 below.
  static int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

  // Declared before the devices and so destroyed after them: members go in reverse order, and the
  // devices talk to the harness's servers.
  std::unique_ptr<testing::ServerHarness> h_;
  std::shared_ptr<store::server::ServerRealtimeDatabase> alice_, mallory_;
};

TEST_F(ServerSecurity, OnlyTheFirstUploaderReplacesOrRemoves) {
  auto c = MakeCharactor();
  Upload(*alice_, *c);
  // A copy with the same id and a valid body, so the refusal can only come from who sends it. `c`
  // itself stays as uploaded for the comparison further down.
  auto forged = *c;
  forged.name = "Stolen";
  struct Case {
    const char* what;
    std::string method, target, body;
  } cases[] = {
      {"replace", "PUT", "/v1/characters/" + c->id, forged.ToJson()},
      {"remove", "DELETE", "/v1/characters/" + c->id, ""},
      {"enter its rate", "PUT", "/v1/rates/" + c->id, R"({"id":")" + c->id + R"(","rate":3000,"lastupdatedTicks":1})"},
  };
  for (const auto& k : cases) {
    auto answer = h_->Signed(*mallory_, k.method, k.target, k.body);
    EXPECT_EQ(answer.status, 403) << k.what << ": " << answer.body;
    // Matching the text as well as the status makes sure ownership was the reason, and not some
    // other 403.
    EXPECT_THAT(answer.body, HasSubstr("another device owns")) << k.what;
  }
  EXPECT_EQ(h_->Read("charactors/" + c->id), c->ToJson()) << "unchanged";
  // No rate was ever entered for this character, so a record here could only come from the refused
  // PUT.
  EXPECT_FALSE(h_->Read("rates/" + c->id));
  // The DELETE refused to mallory succeeds for the owner, which shows that the device made the
  // difference and not the request.
  EXPECT_EQ(h_->Signed(*alice_, "DELETE", "/v1/characters/" + c->id, "").status, 200);
  EXPECT_FALSE(h_->Read("charactors/" + c->id));
}

TEST_F(ServerSecurity, SignaturesThatDoNotMatchAreRefused) {
  auto c = MakeCharactor();
  const std::string target = "/v1/characters/" + c->id, body = c->ToJson();
  const int64_t now = Now();
  const std::string nonce = RequestSigning::NewNonce();
  // The tests index these headers by position: 0 device id, 1 timestamp, 2 nonce, 3 signature. A
  // change of order in SignedHeaders breaks the cases here and the timestamp case of the next
  // test.
  auto good = testing::ServerHarness::SignedHeaders(*alice_, "PUT", target, body, now, nonce);
  // The same time and nonce, so only the one changed part can make the signature wrong.
  auto signedFor = [&](const std::string& method, const std::string& path, const std::string& signedBody) {
    return testing::ServerHarness::SignedHeaders(*alice_, method, path, signedBody, now, nonce)[3];
  };
  // Works on a copy, so each case differs from the genuine headers in one place and `good` can
  // still be sent at the end.
  auto with = [&](size_t index, std::string header) {
    auto headers = good;
    headers[index] = std::move(header);
    return headers;
  };
  // Leaves the bare value: the text after the first ": " of "X-Signature: ...". The truncated case
  // keeps 40 of its characters, which are ten whole Base64 groups or 30 bytes, so it decodes and
  // is refused for its length.
  const std::string signature = good[3].substr(good[3].find(": ") + 2);
  // This key never goes to the server, so its device id is well formed but unknown there.
  auto strangerKey = store::server::DeviceIdentity::Generate();
  struct Case {
    const char* what;
    std::vector<std::string> headers;
    std::string body;
    const char* error;
  } cases[] = {
      {"signed for another body", with(3, signedFor("PUT", target, "{}")), body, "does not match"},
      {"signed for another character", with(3, signedFor("PUT", "/v1/characters/" + platform::NewGuid(), body)), body,
       "does not match"},
      {"signed for another method", with(3, signedFor("POST", target, body)), body, "does not match"},
      {"the body changed after signing", good, body + " ", "does not match"},
      {"truncated", with(3, "X-Signature: " + signature.substr(0, 40)), body, "bytes"},
      {"not Base64", with(3, "X-Signature: !!!!"), body, "Base64"},
      {"another device's id", with(0, "X-Device-Id: " + mallory_->Identity().DeviceId()), body, "does not match"},
      {"an unregistered device", with(0, "X-Device-Id: " + strangerKey.DeviceId()), body, "unknown device"},
      {"no signature", {good[0], good[1], good[2]}, body, "not signed"},
      {"a device id that is no GUID", with(0, "X-Device-Id: ../../x"), body, "GUID"},
      {"a short nonce", with(2, "X-Nonce: abc"), body, "nonce"},
  };
  // Nearly all cases carry the same nonce as `good`, and `good` is accepted afterwards. So the
  // test also demands that a refused request does not use up its nonce; otherwise anyone could
  // spoil a genuine request by sending a broken copy first.
  for (const auto& k : cases) {
    auto answer = h_->Raw("PUT", target, k.body, k.headers);
    EXPECT_EQ(answer.status, 401) << k.what << ": " << answer.body;
    EXPECT_THAT(answer.body, HasSubstr(k.error)) << k.what;
  }
  // Has to be read before the genuine request, which does write the record.
  EXPECT_FALSE(h_->Read("charactors/" + c->id)) << "nothing was written";
  EXPECT_EQ(h_->Raw("PUT", target, body, good).status, 200) << "the genuine request still works";
}

TEST_F(ServerSecurity, ReplayedAndStaleRequestsAreRefused) {
  auto c = MakeCharactor();
  const std::string target = "/v1/characters/" + c->id, body = c->ToJson();
  auto headers = testing::ServerHarness::SignedHeaders(*alice_, "PUT", target, body);
  EXPECT_EQ(h_->Raw("PUT", target, body, headers, 0).status, 200);
  // Identical headers sent to the second instance. The refusal needs the used nonces to be known
  // to both servers, so a nonce remembered in one process alone would fail here.
  auto replayed = h_->Raw("PUT", target, body, headers, 1);
  EXPECT_EQ(replayed.status, 401) << "at the other instance too";
  EXPECT_THAT(replayed.body, HasSubstr("replayed"));

  // The cases bracket the accepted age: 240 seconds old passes and 360 is refused, in the past and
  // in the future alike. 1970 is given as 1 because 0 is the default value of the timestamp
  // argument.
  struct Case {
    const char* what;
    int64_t timestamp;
    int status;
  } cases[] = {
      {"6 minutes old", Now() - 6 * 60, 401},
      {"6 minutes ahead", Now() + 6 * 60, 401},
      {"year 1970", 1, 401},
      {"4 minutes old", Now() - 4 * 60, 200},
  };
  // alice already owns this record, so the case that passes is a plain rewrite of it. No nonce is
  // passed, which leaves the timestamp as the thing that varies between the cases.
  for (const auto& k : cases) {
    auto answer = h_->Signed(*alice_, "PUT", target, body, k.timestamp);
    EXPECT_EQ(answer.status, k.status) << k.what << ": " << answer.body;
  }
  auto words = testing::ServerHarness::SignedHeaders(*alice_, "PUT", target, body);
  // The signature was made for the old timestamp and no longer fits either, so the status alone is
  // checked and not which of the two reasons was given.
  words[1] = "X-Timestamp: soon";
  EXPECT_EQ(h_->Raw("PUT", target, body, words).status, 401);
}

TEST_F(ServerSecurity, HostileInputGetsAClearErrorAndNoCrash) {
  const std::string id = platform::NewGuid();
  const std::string target = "/v1/characters/" + id;
  auto record = MakeCharactor(id);
  // 300 pixels a side, past the 256 limit, in an otherwise ordinary record under the same id.
  auto bigPicture = MakeCharactor(id, 300);
  auto otherId = MakeCharactor();
  // Every bracket is closed, so the nesting depth of 200 is what has to be refused, not broken
  // syntax.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // Starts from a valid record whose text must contain "Blob"; if it did not, find would return
  // npos and replace would throw. C3 needs a continuation byte after it and 28 is not one, while
  // FF and FE cannot occur in UTF-8. None of the four bytes is a quote, so the JSON string still
  // ends where it did.
  std::string badUtf8 = record->ToJson();
  badUtf8.replace(badUtf8.find("Blob"), 4, "\xC3\x28\xFF\xFE");
  // `sign` chooses whether alice signs the request. `status` separates the stages: 400 for
  // malformed requests, 422 for well-formed requests whose record is not acceptable, and 413, 404
  // and 405 for size, path and method. The oversized body is 2 << 20 spaces, that is 2,097,152
  // bytes.
  struct Case {
    const char* what;
    std::string method, target, body;
    bool sign;
    int status;
    const char* error;
  } cases[] = {
      {"body over the limit", "PUT", target, std::string(2 << 20, ' '), true, 413, "larger"},
      {"deep JSON", "PUT", target, deep, true, 400, "nested"},
      {"bad UTF-8", "PUT", target, badUtf8, true, 400, "UTF-8"},
      {"not JSON", "PUT", target, "{\"id\":", true, 422, ""},
      {"picture over 256 x 256", "PUT", target, bigPicture->ToJson(), true, 422, "256"},
      {"record of another id", "PUT", target, otherId->ToJson(), true, 422, ""},
      {"path id no GUID", "PUT", "/v1/characters/not-a-guid", record->ToJson(), true, 400, "GUID"},
      {"upper-case GUID", "GET", "/v1/characters/" + std::string("ABCDEF00-0000-0000-0000-000000000000"), "", false,
       400, "GUID"},
      {"escaped slash in the path", "GET", "/v1/characters/..%2F..%2Fetc", "", false, 400, "character"},
      {"query limit too large", "GET", "/v1/characters?first=100000", "", false, 400, "first"},
      {"unknown parameter", "GET", "/v1/rates?where=1", "", false, 400, "unknown"},
      {"not a number", "GET", "/v1/rates/count?startValue=nan", "", false, 400, "number"},
      {"huge target", "GET", "/v1/characters?startKey=" + std::string(5000, 'a'), "", false, 400, ""},
      {"unknown resource", "GET", "/v1/admin", "", false, 404, "no such"},
      {"wrong method", "PATCH", target, "{}", false, 405, "not allowed"},
      {"device key of the wrong size", "POST", "/v1/devices", R"({"publicKey":"AAAA"})", false, 400, "32"},
      {"device body no object", "POST", "/v1/devices", "[[[]]]", false, 400, "publicKey"},
      {"duel against itself", "POST", "/v1/duels",
       R"({"player":")" + id + R"(","opponent":")" + id + R"(","seed":1,"winner":0})", true, 400, "itself"},
      {"board id with a slash", "GET", "/v1/leaderboards/a%2Fb", "", false, 400, ""},
  };
  for (const auto& k : cases) {
    // A valid signature takes a request past the 401 checks, so the answer comes from the check
    // that the case is about.
    auto answer = k.sign ? h_->Signed(*alice_, k.method, k.target, k.body) : h_->Raw(k.method, k.target, k.body);
    EXPECT_EQ(answer.status, k.status) << k.what << ": " << answer.body.substr(0, 200);
    // Keeps a request that was wrongly accepted from reporting a missing error body on top of its
    // wrong status.
    if (answer.status >= 400) {
      EXPECT_THAT(answer.body, HasSubstr("\"error\"")) << k.what;
    }
    EXPECT_THAT(answer.body, HasSubstr(k.error)) << k.what;
  }
  // One read covers the PUT cases aimed at `target`, since they share this id.
  EXPECT_FALSE(h_->Read("charactors/" + id)) << "nothing was stored";
}

TEST_F(ServerSecurity, SecondLikesAndReportsChangeNothing) {
  auto c = MakeCharactor();
  Upload(*alice_, *c);
  // The path segment and the counter name differ, and so do the places in the store: likes are
  // kept under user-ratings, reports under report.
  struct Case {
    const char* path;
    const char* counter;
  } cases[] = {{"like", "likeCount"}, {"report", "reportCount"}};
  for (const auto& k : cases) {
    const std::string target = "/v1/characters/" + c->id + "/" + k.path;
    auto first = h_->Signed(*mallory_, "POST", target, "{}");
    // Signed anew, so this is no replay of the first request. It gets the same count of 1 with
    // counted false, so the server must remember which device has already voted.
    auto second = h_->Signed(*mallory_, "POST", target, "{}");
    EXPECT_EQ(first.body, "{\"" + std::string(k.counter) + "\":1,\"counted\":true}") << k.path;
    EXPECT_EQ(second.body, "{\"" + std::string(k.counter) + "\":1,\"counted\":false}") << k.path;
  }
  // Read from the store behind the servers, so a correct answer with a wrong stored count is
  // caught as well.
  EXPECT_EQ(h_->Read("user-ratings/" + c->id + "/likeCount"), "1");
  EXPECT_EQ(h_->Read("report/" + c->id + "/reportCount"), "1");
}

TEST_F(ServerSecurity, DuelsAreSettledByTheirReplayOnce) {
  auto mine = MakeCharactor(), theirs = MakeCharactor();
  theirs->attackPoint = 90;  // a fight that is not a mirror
  Upload(*alice_, *mine);
  Upload(*mallory_, *theirs);
  // Each rate is entered by the device that owns the character, as another device would get a 403.
  // Both start at 1500, the figure handed to the local replay below.
  for (const auto& id : {mine->id, theirs->id})
    h_->Signed(id == mine->id ? *alice_ : *mallory_, "PUT", "/v1/rates/" + id,
               R"({"id":")" + id + R"(","rate":1500,"lastupdatedTicks":1})");
  const int32_t seed = 4242;
  // The expected result comes from running the same referee here with the same records, seed and
  // rates. This works only while Run is deterministic, and a rate or record that differs from the
  // stored one would give other numbers.
  const auto replay = DuelReferee::Run(*mine, *theirs, seed, 1500, 1500);
  // Every post names the same player, opponent and seed; the sending device and the claimed winner
  // are what vary.
  auto post = [&](const store::server::ServerRealtimeDatabase& device, int winner) {
    return h_->Signed(device, "POST", "/v1/duels", DuelReferee::PostJson({mine->id, theirs->id, seed, winner}));
  };
  // Both records joined into one string, so a change to either shows up. Dereferencing the reads
  // requires that both rates exist.
  auto rates = [&] { return *h_->Read("rates/" + mine->id) + *h_->Read("rates/" + theirs->id); };
  const std::string before = rates();

  // The winner is 0 for the player or 1 for the opponent, so 1 - winner names the loser.
  auto claimed = post(*alice_, 1 - replay.winner);
  EXPECT_EQ(claimed.status, 409) << "a win the replay does not show: " << claimed.body;
  EXPECT_THAT(claimed.body, HasSubstr("disagrees"));
  // mallory owns the opponent and claims the true winner, and is still refused: the right to post
  // goes with the player's character.
  EXPECT_EQ(post(*mallory_, replay.winner).status, 403) << "only the player's device posts its duel";
  // The refused posts have to come before the settled one, because once the duel is settled a
  // further post counts as a duplicate.
  EXPECT_EQ(rates(), before);

  auto settled = post(*alice_, replay.winner);
  ASSERT_EQ(settled.status, 200) << settled.body;
  EXPECT_THAT(settled.body, HasSubstr("\"winner\":" + std::to_string(replay.winner)));
  const std::string after = rates();
  EXPECT_NE(after, before);
  // newRates follows the order of the arguments to Run: index 0 is the player, 1 the opponent.
  EXPECT_THAT(*h_->Read("rates/" + mine->id), HasSubstr("\"rate\":" + std::to_string(replay.newRates[0])));
  EXPECT_THAT(*h_->Read("rates/" + theirs->id), HasSubstr("\"rate\":" + std::to_string(replay.newRates[1])));

  // The signature and nonce are new, so the replay check lets this through and the duel itself has
  // to be recognised. The answer is 200, so a client that sends its result again after a lost
  // answer sees no error.
  auto doubled = post(*alice_, replay.winner);
  EXPECT_EQ(doubled.status, 200);
  EXPECT_THAT(doubled.body, HasSubstr("duplicate"));
  EXPECT_EQ(rates(), after) << "a doubled post changes nothing";
}

}  // namespace
}  // namespace doodle::server
