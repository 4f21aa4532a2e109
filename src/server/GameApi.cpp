/*
 * Answers the game's API requests out of Redis and the databases. Handle wraps a request in a
 * shared Call, charges it to the bucket of its address unless it asks for health, and passes it to
 * Route, which picks the handler; writes other than device registration go through Authenticate
 * first. Handlers chain store callbacks that hold the Call and finish through Answer or Fail,
 * which let a single reply out. Redis keeps device keys, nonces, buckets, owners and duel marks,
 * while the databases keep the game's records.
 */
#include "server/GameApi.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Const.h"
#include "engine/Log.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "server/DuelReferee.h"
#include "server/JsonBody.h"
#include "server/ServerKeys.h"
#include "store/Rate.h"
#include "store/RemoteCharactorRecord.h"
#include "store/RemoteLeaderboard.h"
#include "store/RemoteRepository.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::server {

using store::DatabasePath;
using store::DatabaseQuery;
using store::RemoteTreeLayout;
using store::server::RequestSigning;

// One request on its way through the callbacks. They hold it by shared pointer, so it counts as in
// flight from its construction until the last of them lets go, which is what the GameApi
// destructor waits for. Copying is deleted because a copy would call Ended without a matching
// Began.
struct GameApi::Call {
  explicit Call(GameApi& owner) : api(owner) { api.Began(); }
  ~Call() { api.Ended(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  GameApi& api;
  ApiRequest request;
  RequestTarget target;
  std::string deviceId;
  Reply reply;
  // Set by whichever reply comes first; an Answer that arrives later finds it true and is dropped.
  std::atomic<bool> answered{false};
  // A read runs while its address's bucket is asked; its answer waits for the bucket's.
  std::mutex gate;
  // While this is true, Answer stores the first result in held instead of sending it. Open turns
  // it off again.
  bool gated = false;
  std::optional<ApiResponse> held;

  void Answer(int status, std::string body) {
    {
      std::lock_guard lock(gate);
      if (gated) {
        if (!held) held = ApiResponse{status, std::move(body), deviceId};
        return;
      }
    }
    // The exchange lets one caller through even if two callbacks finish together. The reply is
    // sent with the gate unlocked, so the transport's code does not run under it.
    if (answered.exchange(true)) return;
    reply(ApiResponse{status, std::move(body), deviceId});
  }
  // The bucket's verdict on a gated read.
  void Open(int refusal) {
    // A refusal of 0 lets the read through; 429 or 503 is the status to send in its place, and
    // whatever the read produced is dropped.
    std::optional<ApiResponse> answer;
    {
      std::lock_guard lock(gate);
      // A refusal claims the answer before the gate opens, or a read finishing meanwhile slips past it.
      if (refusal != 0 && answered.exchange(true)) return;
      // If the read has already finished, its answer is in held and goes out below. If not, the
      // gate is open from here on and the read's own Answer sends the reply.
      gated = false;
      answer = std::move(held);
    }
    if (refusal == 429) return reply({429, ErrorBody("too many requests from this address"), deviceId});
    if (refusal != 0) return reply({503, ErrorBody("the server's store is unavailable"), deviceId});
    if (answer) Answer(answer->status, std::move(answer->body));
  }
  void Fail(int status, std::string_view message) { Answer(status, ErrorBody(message)); }
  static std::string ErrorBody(std::string_view message) {
    platform::JsonWriter w;
    w.StartObject().Key("error").String(message).EndObject();
    return w.Take();
  }
  void Json(platform::JsonWriter& w) { Answer(200, w.Take()); }
};

namespace {

// A timestamp may lie ahead of the clock by the allowed skew and is accepted until it lies behind
// by as much, so a nonce must be remembered for twice the skew. With the five minutes named in the
// error text that is 2 * 300 + 60 = 660 seconds.
constexpr int kNonceSeconds = 2 * RequestSigning::kMaxClockSkewSeconds + 60;
// How long a duel mark stays in Redis: 30 days, or 2,592,000 seconds. During that time a second
// post of the same duel is answered as a duplicate.
constexpr int64_t kDuelSeconds = 30LL * 24 * 3600;
constexpr size_t kMaxSmallBody = 4 * 1024;
// When the cache reaches this size it is emptied as a whole; the keys come back from Redis as
// their devices send further requests.
constexpr size_t kMaxKeyCache = 100'000;
constexpr size_t kMaxQueryLimit = 100;

// Refills at `rate` per second up to `burst`; one token per request. Redis's clock serves every
// instance alike.
constexpr const char* kBucketScript = R"(
local rate = tonumber(ARGV[1])
local burst = tonumber(ARGV[2])
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local v = redis.call('HMGET', KEYS[1], 't', 'at')
local tokens = tonumber(v[1])
local at = tonumber(v[2])
if tokens == nil or at == nil then tokens = burst; at = now end
tokens = math.min(burst, tokens + math.max(0, now - at) * rate / 1000)
local allowed = 0
if tokens >= 1 then tokens = tokens - 1; allowed = 1 end
redis.call('HSET', KEYS[1], 't', tostring(tokens), 'at', tostring(now))
redis.call('PEXPIRE', KEYS[1], math.ceil(burst / rate * 1000) + 1000)
return allowed
)";

// Written in full: std::to_string's six decimals would round a slow refill down to none.
std::string Decimal(double value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%.9g", value);
  // snprintf returns the length it wanted to write, or a negative number on failure, so the result
  // is clamped to what the buffer can hold.
  return std::string(text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// The rate must be above zero, since the script divides by it; callers skip the bucket otherwise.
// With rate 2 and burst 10, an empty bucket holds half a token after 250 ms and refuses, and a
// whole one after 500 ms. Its key expires after 10 / 2 * 1000 + 1000 = 6000 ms without use, when
// it would be full again anyway.
std::vector<std::string> Bucket(const std::string& key, double rate, double burst) {
  return {"EVAL", kBucketScript, "1", key, Decimal(rate), Decimal(burst)};
}

// The whole text must be the number: "12x", " 12", "+12", an empty text and a value beyond 64 bits
// all give nullopt.
std::optional<int64_t> ParseInt(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// As strict as ParseInt, and it also turns away "inf" and "nan", which from_chars accepts, so that
// a query bound is always a finite number.
std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Values are already JSON text and go in raw; writing them as strings would quote them a second
// time. The keys are plain text and are written as strings.
void WriteChildren(platform::JsonWriter& w, const std::vector<store::DatabaseChild>& children) {
  w.StartObject().Key("children").StartArray();
  for (const auto& c : children) w.StartObject().Key("key").String(c.key).Key("value").Raw(c.json).EndObject();
  w.EndArray().EndObject();
}

// Limits request text repeated in an error message to 200 bytes, so a long path or parameter does
// not come back in full.
std::string Short(std::string_view text) { return std::string(text.substr(0, 200)); }

// A stored counter, 0 when absent.
Result<int64_t> CounterOf(const Result<std::optional<std::string>>& stored) {
  if (!stored) return stored.error();
  if (!*stored) return int64_t{0};
  return RemoteTreeLayout::ParseCounter(**stored);
}

}  // namespace

GameApi::GameApi(Services services, ApiLimits limits) : services_(std::move(services)), limits_(limits) {}

GameApi::~GameApi() {
  // Callbacks of requests still under way use the stores and the key cache: they finish first
  // (every store call ends within its timeout).
  std::unique_lock lock(flightMutex_);
  if (!flightDone_.wait_for(lock, std::chrono::seconds(30), [this] { return inFlight_ == 0; }))
    engine::Log::Error("server: " + std::to_string(inFlight_) + " requests still under way at shutdown");
}

void GameApi::Began() {
  std::lock_guard lock(flightMutex_);
  ++inFlight_;
}

void GameApi::Ended() {
  std::lock_guard lock(flightMutex_);
  // Notified with the lock still held: otherwise the destructor could see zero, finish and destroy
  // the condition variable before this thread reaches it.
  if (--inFlight_ == 0) flightDone_.notify_all();
}

// Takes the databases in turn: with three of them, counter values 0, 1, 2 and 3 pick 0, 1, 2 and
// 0. The list must not be empty. Two calls may return different databases, so a handler that needs
// the same one for several steps keeps the reference.
store::RealtimeDatabase& GameApi::Database() {
  return *services_.databases[nextDatabase_.fetch_add(1) % services_.databases.size()];
}

// Adds the pool's prefix to the parts of a key. Handlers that share an entry must pass the same
// kind and tag, as with "owner:charactor".
std::string GameApi::Key(std::string_view kind, std::string_view tag, std::string_view rest) const {
  return ServerKey(services_.redis->KeyPrefix(), kind, tag, rest);
}

void GameApi::Handle(ApiRequest request, Reply reply) {
  auto call = std::make_shared<Call>(*this);
  call->reply = std::move(reply);
  // Parsed before the request is moved into the call. The reply is already in place, so a
  // malformed target can be answered.
  auto target = RequestTarget::Parse(request.target);
  call->request = std::move(request);
  if (!target) return call->Fail(400, target.message());
  call->target = std::move(*target);
  // Catches what is thrown while the request is being started; a callback that runs after Handle
  // has returned is outside this block.
  try {
    // Reads change nothing, so they need not wait for the bucket before they start.
    if (call->request.method == "GET" && limits_.addressRate > 0 &&
        call->target.segments != std::vector<std::string>{"health"}) {
      // Set before the bucket is asked and before Route runs, because either may finish first and
      // Answer must already find the gate closed.
      call->gated = true;
      services_.redis->Run(
          {Bucket(Key("bucket:address", call->request.address), limits_.addressRate, limits_.addressBurst)},
          [call](RedisPool::Replies replies) {
            // A script result of 1 opens the gate, another result refuses with 429, and a Redis
            // failure refuses with 503 rather than letting the read pass uncounted.
            call->Open(!replies ? 503 : (*replies)[0].integer == 1 ? 0 : 429);
          });
      return Route(call);
    }
    // Other methods may change something, so Route starts only after the bucket has allowed them.
    // A GET also comes this way when it asks for health or when the address limit is off.
    LimitAddress(call, [this, call] { Route(call); });
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: a request failed: ") + e.what());
    call->Fail(500, "the server failed on this request");
  }
}

void GameApi::LimitAddress(const CallPtr& call, std::function<void()> then) {
  // A rate of zero or less switches the limit off. Health checks are exempt, so frequent probes
  // from one address do not use up its tokens.
  if (limits_.addressRate <= 0 || call->target.segments == std::vector<std::string>{"health"}) return then();
  services_.redis->Run(
      {Bucket(Key("bucket:address", call->request.address), limits_.addressRate, limits_.addressBurst)},
      [call, then = std::move(then)](RedisPool::Replies replies) {
        if (!replies) return call->Fail(503, "the server's store is unavailable");
        if ((*replies)[0].integer != 1) return call->Fail(429, "too many requests from this address");
        then();
      });
}

// Checks run from cheap to costly: header shapes, the clock, the device's key, the signature, and
// last the nonce and the device's bucket. The handler in then runs only after all of them, so it
// can rely on call->deviceId. A failure at any step answers the call and then is dropped.
void GameApi::Authenticate(const CallPtr& call, std::function<void()> then) {
  const ApiRequest& r = call->request;
  const std::string* device = r.Header(RequestSigning::kDeviceHeader);
  const std::string* stamp = r.Header(RequestSigning::kTimestampHeader);
  const std::string* nonce = r.Header(RequestSigning::kNonceHeader);
  const std::string* signature = r.Header(RequestSigning::kSignatureHeader);
  if (!device || !stamp || !nonce || !signature) return call->Fail(401, "the request is not signed");
  if (!platform::IsGuid(*device)) return call->Fail(401, "the device id is not a GUID");
  if (!RequestSigning::IsNonce(*nonce)) return call->Fail(401, "the nonce is not 16-64 letters, digits, '-' or '_'");
  // At most 12 characters, so the subtraction from the clock below cannot overflow.
  auto timestamp = stamp->size() <= 12 ? ParseInt(*stamp) : std::nullopt;
  if (!timestamp) return call->Fail(401, "the timestamp is not a number of seconds");
  if (std::llabs(*timestamp - services_.nowSeconds()) > RequestSigning::kMaxClockSkewSeconds)
    return call->Fail(401, "the timestamp is more than 5 minutes from the server's clock");

  auto verify = [this, call, then, device = *device, timestamp = *timestamp, nonce = *nonce,
                 signature = *signature](const RequestSigning::PublicKey& key) {
    const ApiRequest& req = call->request;
    // The signature covers method, target, timestamp, nonce and body together, so a signature made
    // for one path or body does not fit another.
    if (Status ok = RequestSigning::Verify(key, signature, req.method, req.target, timestamp, nonce, req.body); !ok)
      return call->Fail(401, ok.message());
    // Set only after the signature holds, because the handlers compare this id with the owner of a
    // record.
    call->deviceId = device;
    // The nonce is spent only by a genuine request, so forgeries cannot use up another's nonces.
    std::vector<std::vector<std::string>> commands{
        {"SET", Key("nonce", device, ":" + nonce), "1", "NX", "EX", std::to_string(kNonceSeconds)}};
    // Sent together with the nonce, which saves a round trip. It also means that a replayed
    // request still takes a token from its device's bucket.
    if (limits_.deviceRate > 0)
      commands.push_back(Bucket(Key("bucket:device", device), limits_.deviceRate, limits_.deviceBurst));
    services_.redis->Run(std::move(commands), [call, then](RedisPool::Replies replies) {
      if (!replies) return call->Fail(503, "the server's store is unavailable");
      // SET with NX answers nil when the key already exists, which here means that the nonce has
      // been spent.
      if ((*replies)[0].type == RedisReply::Type::Nil)
        return call->Fail(401, "the nonce was used before: a replayed request");
      if (replies->size() > 1 && (*replies)[1].integer != 1)
        return call->Fail(429, "too many requests from this device");
      then();
    });
  };

  {
    // A device's key is stored with NX and nothing here replaces it, so a cached copy does not go
    // out of date.
    std::lock_guard lock(keysMutex_);
    if (auto it = keys_.find(*device); it != keys_.end()) {
      auto key = it->second;
      return verify(key);
    }
  }
  services_.redis->Run({{"GET", Key("device", *device)}},
                       [this, call, verify, device = *device](RedisPool::Replies replies) {
                         if (!replies) return call->Fail(503, "the server's store is unavailable");
                         if ((*replies)[0].type != RedisReply::Type::String)
                           return call->Fail(401, "unknown device: register it first");
                         auto key = RequestSigning::ParsePublicKey((*replies)[0].text);
                         // Registration parses a key before storing it, so a failure here is the
                         // server's fault and not the client's: 500 instead of 401.
                         if (!key) return call->Fail(500, "the stored key of this device is damaged");
                         {
                           std::lock_guard lock(keysMutex_);
                           if (keys_.size() >= kMaxKeyCache) keys_.clear();
                           // Two requests from one device may both miss the cache and fetch the
                           // key; emplace keeps the entry that came first. The lock ends with this
                           // block, before verify runs.
                           keys_.emplace(device, *key);
                         }
                         verify(*key);
                       });
}

// The first device to claim a thing owns it; others are refused.
void GameApi::ClaimOwner(const CallPtr& call, std::string_view kind, const std::string& id,
                         std::function<void()> then) {
  // SET with NX writes only if nobody owns the id, and the GET after it names the owner in either
  // case. A repeated claim by the same device therefore passes. The claim stays even if the
  // handler's later store call fails, and the same device can then try again.
  const std::string key = Key("owner:" + std::string(kind), id);
  services_.redis->Run({{"SET", key, call->deviceId, "NX"}, {"GET", key}},
                       [call, then = std::move(then)](RedisPool::Replies replies) {
                         if (!replies) return call->Fail(503, "the server's store is unavailable");
                         if ((*replies)[1].text != call->deviceId) return call->Fail(403, "another device owns this");
                         then();
                       });
}

// Maps the path and method to a handler. Ids are checked before they go into a database path, and
// the lambdas that run later take copies of them. A path that matches none of the branches falls
// through to the 404 at the end, including an unknown fourth segment under characters.
void GameApi::Route(const CallPtr& call) {
  const auto& s = call->target.segments;
  const std::string& m = call->request.method;
  // The handler waits inside Authenticate and is started only for a verified request.
  auto signedThen = [this, call](std::function<void()> handler) { Authenticate(call, std::move(handler)); };
  // Answers with 405 itself when the method does not fit, so a caller has only to return on false.
  // The guid check below works the same way with 400.
  auto only = [&](std::initializer_list<const char*> methods) {
    for (const char* allowed : methods)
      if (m == allowed) return true;
    call->Fail(405, "method " + Short(m) + " is not allowed here");
    return false;
  };
  auto guid = [&](const std::string& id) {
    if (platform::IsGuid(id)) return true;
    call->Fail(400, "\"" + Short(id) + "\" is not a GUID");
    return false;
  };

  if (s.size() == 1 && s[0] == "health") {
    if (only({"GET"})) Health(call);
    return;
  }
  if (s.size() < 2 || s[0] != "v1") return call->Fail(404, "no such resource");
  const std::string& kind = s[1];
  // Unsigned, since a device has no key on the server until this call has stored one.
  if (kind == "devices" && s.size() == 2) {
    if (only({"POST"})) RegisterDevice(call);
    return;
  }
  if (kind == "characters") {
    if (s.size() == 2) {
      // Characters are listed by key and have no count resource; rates and leaderboards are
      // ordered by a child value and have one.
      if (only({"GET"})) QueryChildren(call, *DatabasePath::Of({RemoteTreeLayout::kCharactors}), true, "", false);
      return;
    }
    const std::string id = s[2];
    if (!guid(id)) return;
    if (s.size() == 3) {
      if (!only({"GET", "PUT", "DELETE"})) return;
      // Reading a character needs no signature; only PUT and DELETE go through Authenticate.
      if (m == "GET") return GetNode(call, *DatabasePath::Of({RemoteTreeLayout::kCharactors, id}));
      if (m == "PUT") return signedThen([this, call, id] { PutCharactor(call, id); });
      return signedThen([this, call, id] { RemoveCharactor(call, id); });
    }
    if (s.size() == 4 && s[3] == "likes") {
      if (only({"GET"})) GetLikes(call, id);
      return;
    }
    if (s.size() == 4 && s[3] == "like") {
      if (only({"POST"})) signedThen([this, call, id] { Like(call, id); });
      return;
    }
    if (s.size() == 4 && s[3] == "report") {
      if (only({"POST"})) signedThen([this, call, id] { Report(call, id); });
      return;
    }
  }
  if (kind == "rates") {
    const DatabasePath rates = *DatabasePath::Of({RemoteTreeLayout::kRates});
    // "count" is tested before the GUID check further down, which would otherwise refuse it as a
    // bad id.
    if (s.size() == 2 || (s.size() == 3 && s[2] == "count")) {
      if (only({"GET"})) QueryChildren(call, rates, false, std::string(RemoteTreeLayout::kRateChild), s.size() == 3);
      return;
    }
    if (s.size() == 3) {
      const std::string id = s[2];
      if (!guid(id) || !only({"GET", "PUT"})) return;
      if (m == "GET") return GetNode(call, *rates.Child(id));
      return signedThen([this, call, id] { PutRate(call, id); });
    }
  }
  if (kind == "duels" && s.size() == 2) {
    if (only({"POST"})) signedThen([this, call] { PostDuel(call); });
    return;
  }
  if (kind == "leaderboards" && s.size() >= 3 && s.size() <= 4) {
    const std::string board = s[2];
    // Checked before the board name becomes a path segment below.
    if (!RemoteTreeLayout::IsBoardId(board)) return call->Fail(400, "\"" + Short(board) + "\" is not a board id");
    const DatabasePath boardPath = *DatabasePath::Of({RemoteTreeLayout::kLeaderboards, board});
    // As with rates, "count" has to be recognised before the fourth segment is taken for a
    // player's GUID.
    if (s.size() == 3 || s[3] == "count") {
      if (only({"GET"}))
        QueryChildren(call, boardPath, false, std::string(RemoteTreeLayout::kScoreChild), s.size() == 4);
      return;
    }
    const std::string player = s[3];
    if (!guid(player) || !only({"GET", "PUT"})) return;
    if (m == "GET") return GetNode(call, *boardPath.Child(player));
    return signedThen([this, call, board, player] { PutBoardEntry(call, board, player); });
  }
  call->Fail(404, "no such resource");
}

// Healthy means that Redis answered a PING; the databases are not asked.
void GameApi::Health(const CallPtr& call) {
  services_.redis->Run({{"PING"}}, [call](RedisPool::Replies replies) {
    if (!replies) return call->Fail(503, "redis is unavailable: " + replies.message());
    call->Answer(200, R"({"status":"ok"})");
  });
}

// The device id is computed from the key, not chosen by the client, so registering the same text
// again returns the same id and does no harm.
void GameApi::RegisterDevice(const CallPtr& call) {
  auto doc = JsonBody::Parse(call->request.body, kMaxSmallBody);
  if (!doc) return call->Fail(400, doc.message());
  auto text = doc->Root().StringAt("publicKey");
  if (!text) return call->Fail(400, "the body has no \"publicKey\" text");
  auto key = RequestSigning::ParsePublicKey(*text);
  if (!key) return call->Fail(400, key.message());
  const std::string id = RequestSigning::DeviceIdOf(*key);
  const std::string canonical = *text;
  const std::string k = Key("device", id);
  // The GET tells a first registration and a repeat, which both find the posted text, from a
  // different text already stored under this id, which gives 409.
  services_.redis->Run({{"SET", k, canonical, "NX"}, {"GET", k}}, [call, id, canonical](RedisPool::Replies replies) {
    if (!replies) return call->Fail(503, "the server's store is unavailable");
    if ((*replies)[1].text != canonical) return call->Fail(409, "another key is registered under this device id");
    platform::JsonWriter w;
    w.StartObject().Key("deviceId").String(id).EndObject();
    call->Json(w);
  });
}

// Sends the stored JSON as it is, without parsing it. A store failure is 503 and an absent node
// 404, so a client can tell the two apart.
void GameApi::GetNode(const CallPtr& call, DatabasePath path) {
  Database().Get(path, [call](Result<std::optional<std::string>> stored) {
    if (!stored) return call->Fail(503, "the store failed: " + stored.message());
    if (!*stored) return call->Fail(404, "not found");
    call->Answer(200, std::move(**stored));
  });
}

// Builds one query from the URL's parameters, and a parameter that does not fit the kind of
// listing is an error rather than ignored. Key listings take startKey and endKey, the others
// startValue and endValue. A listing also needs first or last, while a count refuses both. For
// example, startValue=1500 with last=10 sets the lower bound to 1500 and the limit to the last 10.
void GameApi::QueryChildren(const CallPtr& call, DatabasePath collection, bool byKey, std::string child, bool count) {
  DatabaseQuery q = byKey ? DatabaseQuery::OrderByKey() : DatabaseQuery::OrderByChild(child);
  const RequestTarget& t = call->target;
  for (const auto& [name, value] : t.parameters) {
    if (byKey && (name == "startKey" || name == "endKey")) {
      if (!DatabasePath::IsValidSegment(value)) return call->Fail(400, name + " is not a key");
      (name == "startKey" ? q.startKey : q.endKey) = value;
    } else if (!byKey && (name == "startValue" || name == "endValue")) {
      auto number = ParseNumber(value);
      if (!number) return call->Fail(400, name + " is not a number");
      (name == "startValue" ? q.startValue : q.endValue) = *number;
    } else if (!count && (name == "first" || name == "last")) {
      auto n = ParseInt(value);
      // The limit may be set once: in "first=10&last=5" the second parameter finds it set and the
      // request fails with 400.
      if (!n || *n < 1 || *n > static_cast<int64_t>(kMaxQueryLimit) || q.limit != DatabaseQuery::Limit::None)
        return call->Fail(400, "give one of first or last, 1 to " + std::to_string(kMaxQueryLimit));
      name == "first" ? q.LimitToFirst(static_cast<size_t>(*n)) : q.LimitToLast(static_cast<size_t>(*n));
    } else {
      return call->Fail(400, "unknown query parameter " + Short(name));
    }
  }
  // Returns before the limit check below, since a count sends back one number however many
  // children match.
  if (count) {
    return Database().Count(collection, q, [call](Result<int64_t> n) {
      if (!n) return call->Fail(503, "the store failed: " + n.message());
      platform::JsonWriter w;
      w.StartObject().Key("count").Int64(*n).EndObject();
      call->Json(w);
    });
  }
  // A listing without a limit would return the whole collection, so it is refused.
  if (q.limit == DatabaseQuery::Limit::None) return call->Fail(400, "give first or last, 1 to 100");
  Database().Query(collection, q, [call](Result<std::vector<store::DatabaseChild>> children) {
    if (!children) return call->Fail(503, "the store failed: " + children.message());
    platform::JsonWriter w;
    WriteChildren(w, *children);
    call->Json(w);
  });
}

// The size is checked first, so the UTF-8, depth and record checks after it work on a bounded
// body. Text that is malformed gives 400, and text that does not make a valid character gives 422.
// Ownership is claimed last, so a rejected body does not take the id.
void GameApi::PutCharactor(const CallPtr& call, const std::string& id) {
  if (call->request.body.size() > limits_.maxBody) return call->Fail(413, "the character is too large");
  if (Status s = JsonBody::CheckUtf8(call->request.body); !s) return call->Fail(400, s.message());
  if (Status s = JsonBody::CheckDepth(call->request.body); !s) return call->Fail(400, s.message());
  auto charactor = store::RemoteCharactorRecord::Parse(id, call->request.body);
  if (!charactor) return call->Fail(422, charactor.message());
  // What gets stored is the parsed character written out again, not the posted text.
  std::string json = (*charactor)->ToJson();
  // Mutable because json is moved out of the capture into Set; the callback can therefore run only
  // once.
  ClaimOwner(call, "charactor", id, [this, call, id, json = std::move(json)]() mutable {
    Database().Set(*DatabasePath::Of({RemoteTreeLayout::kCharactors, id}), std::move(json), [call, id](Status s) {
      if (!s) return call->Fail(503, "the store failed: " + s.message());
      platform::JsonWriter w;
      w.StartObject().Key("id").String(id).EndObject();
      call->Json(w);
    });
  });
}

// Only reads the owner instead of calling ClaimOwner, which would make the caller the owner of an
// id that nobody had claimed.
void GameApi::RemoveCharactor(const CallPtr& call, const std::string& id) {
  const std::string owner = Key("owner:charactor", id);
  services_.redis->Run({{"GET", owner}}, [this, call, id, owner](RedisPool::Replies replies) {
    if (!replies) return call->Fail(503, "the server's store is unavailable");
    // No owner means nothing to remove. Answering 200 lets a client repeat a delete whose reply it
    // lost.
    if ((*replies)[0].type == RedisReply::Type::Nil) return call->Answer(200, R"({"removed":false})");
    if ((*replies)[0].text != call->deviceId) return call->Fail(403, "another device owns this character");
    auto& db = Database();
    // The record goes first, then the rate, and the owner key last. If a step fails, the device
    // still owns the id and can send the delete again; freeing the id earlier would let another
    // device claim it halfway.
    db.Remove(*DatabasePath::Of({RemoteTreeLayout::kCharactors, id}), [this, call, id, owner, &db](Status s) {
      if (!s) return call->Fail(503, "the store failed: " + s.message());
      db.Remove(*DatabasePath::Of({RemoteTreeLayout::kRates, id}), [this, call, owner](Status r) {
        if (!r) return call->Fail(503, "the store failed: " + r.message());
        // The result of DEL is not examined: the record and the rate are gone by then, so the
        // answer is the same.
        services_.redis->Run({{"DEL", owner}},
                             [call](RedisPool::Replies) { call->Answer(200, R"({"removed":true})"); });
      });
    });
  });
}

void GameApi::GetLikes(const CallPtr& call, const std::string& id) {
  Database().Get(*DatabasePath::Of({RemoteTreeLayout::kUserRatings, id, RemoteTreeLayout::kLikeCount}),
                 [call](Result<std::optional<std::string>> stored) {
                   // A character without a stored counter reports 0 likes, not 404.
                   auto count = CounterOf(stored);
                   if (!count) return call->Fail(503, "the store failed: " + count.message());
                   platform::JsonWriter w;
                   w.StartObject().Key("likeCount").Int64(*count).EndObject();
                   call->Json(w);
                 });
}

namespace {

// Declared ahead of its definition at the end because Like and Report both call it.
void AnswerCount(const GameApi::CallPtr& call, const char* member, int64_t count, bool counted);

}  // namespace

// The Redis set of likers decides whether this device is new, and only then is the counter raised.
// If raising it fails, the device is taken out of the set again before the 503 goes out.
void GameApi::Like(const CallPtr& call, const std::string& id) {
  const DatabasePath counter = *DatabasePath::Of({RemoteTreeLayout::kUserRatings, id, RemoteTreeLayout::kLikeCount});
  const std::string likers = Key("likers", id);
  services_.redis->Run({{"SADD", likers, call->deviceId}}, [this, call, counter, likers](RedisPool::Replies replies) {
    if (!replies) return call->Fail(503, "the server's store is unavailable");
    auto& db = Database();
    // SADD returns 0 when the device is already in the set. The current count is sent with
    // "counted" false, so a repeated like is not an error.
    if ((*replies)[0].integer == 0) {
      return db.Get(counter, [call](Result<std::optional<std::string>> stored) {
        auto count = CounterOf(stored);
        if (!count) return call->Fail(503, "the store failed: " + count.message());
        AnswerCount(call, "likeCount", *count, false);
      });
    }
    // Once per device: a failed count may still have been made (a replica slow to confirm it), and
    // the device is let like again, so its next like must not count twice.
    db.IncrementOnce(counter, "like-" + call->deviceId, 1, std::numeric_limits<int64_t>::max(), {},
                     [this, call, likers](Result<int64_t> count) {
                       if (count) return AnswerCount(call, "likeCount", *count, true);
                       // Perhaps not counted, so the device may like again.
                       services_.redis->Run({{"SREM", likers, call->deviceId}},
                                            [call, e = count.message()](RedisPool::Replies) {
                                              call->Fail(503, "the store failed: " + e);
                                            });
                     });
  });
}

// Follows the same steps as Like, with a set of reporters, but reads the character first so that
// its withdrawal can go along with the increment.
void GameApi::Report(const CallPtr& call, const std::string& id) {
  const DatabasePath counter = *DatabasePath::Of({RemoteTreeLayout::kReport, id, RemoteTreeLayout::kReportCount});
  const std::string reporters = Key("reporters", id);
  services_.redis->Run(
      {{"SADD", reporters, call->deviceId}}, [this, call, id, counter, reporters](RedisPool::Replies replies) {
        if (!replies) return call->Fail(503, "the server's store is unavailable");
        auto& db = Database();
        if ((*replies)[0].integer == 0) {
          return db.Get(counter, [call](Result<std::optional<std::string>> stored) {
            auto count = CounterOf(stored);
            if (!count) return call->Fail(503, "the store failed: " + count.message());
            AnswerCount(call, "reportCount", *count, false);
          });
        }
        // The record moved aside is the one on the server, not whatever a reporter sends.
        db.Get(*DatabasePath::Of({RemoteTreeLayout::kCharactors, id}),
               [this, call, id, counter, reporters, &db](Result<std::optional<std::string>> stored) {
                 // One write copies the record to the reported characters, and the other gives
                 // nullopt as the value of the original. Both are passed to IncrementOnce together
                 // with kReportsToWithdraw. If the record is absent or the read failed, the list
                 // stays empty and the report is still counted.
                 std::vector<store::ConditionalWrite> withdraw;
                 if (stored && *stored) {
                   withdraw.push_back({*DatabasePath::Of({RemoteTreeLayout::kReportedCharactors, id}), **stored});
                   withdraw.push_back({*DatabasePath::Of({RemoteTreeLayout::kCharactors, id}), std::nullopt});
                 }
                 // Once per device, as a like is.
                 db.IncrementOnce(counter, "report-" + call->deviceId, 1, store::RemoteRepository::kReportsToWithdraw,
                                  std::move(withdraw), [this, call, reporters](Result<int64_t> count) {
                                    if (count) return AnswerCount(call, "reportCount", *count, true);
                                    // Takes the device out of the set before answering, so that
                                    // its next report is not turned away as a repeat.
                                    services_.redis->Run({{"SREM", reporters, call->deviceId}},
                                                         [call, e = count.message()](RedisPool::Replies) {
                                                           call->Fail(503, "the store failed: " + e);
                                                         });
                                  });
               });
      });
}

// The posted rate has to parse and carry the id from the path, but its value is not used: a body
// claiming 9000 for a new character still stores DefaultRate. The claim uses the same owner key as
// PutCharactor, so one device holds both the character and its rate.
void GameApi::PutRate(const CallPtr& call, const std::string& id) {
  auto doc = JsonBody::Parse(call->request.body, kMaxSmallBody);
  if (!doc) return call->Fail(400, doc.message());
  auto rate = store::Rate::FromJson(doc->Root());
  if (!rate) return call->Fail(422, rate.message());
  if (rate->id != id) return call->Fail(422, "the rate's id differs from the path");
  // Entering a character starts it at the default rate; only duels the server replays change it.
  ClaimOwner(call, "charactor", id, [this, call, id] {
    const int64_t now = services_.nowTicks();
    Database().RunTransaction(
        *DatabasePath::Of({RemoteTreeLayout::kRates, id}),
        [id, now](const std::optional<std::string>& current) -> std::optional<std::string> {
          // With a rate already stored no new record is offered, so entering a character again
          // does not reset what it has earned in duels.
          if (current) return std::nullopt;
          platform::JsonWriter w;
          store::Rate(id, core::Const::DefaultRate, now).WriteJson(w);
          return w.Take();
        },
        [call](Result<store::TransactionOutcome> outcome) {
          if (!outcome) return call->Fail(503, "the store failed: " + outcome.message());
          // The reply is the value the transaction reports, or a JSON null if it reports none.
          call->Answer(200, outcome->value.value_or("null"));
        });
  });
}

// Works in three steps: the poster must own the player's character, the duel must not be marked
// yet, and then DuelReferee replays and settles it. The owner key is the one ClaimOwner writes for
// characters, so a character has to be claimed before it can post duels.
void GameApi::PostDuel(const CallPtr& call) {
  auto doc = JsonBody::Parse(call->request.body, kMaxSmallBody);
  if (!doc) return call->Fail(400, doc.message());
  auto posted = DuelReferee::ParsePost(doc->Root());
  if (!posted) return call->Fail(400, posted.message());
  const std::string owner = Key("owner:charactor", posted->player);
  // Player, opponent and seed identify a duel. The winner is left out, so posting a settled duel
  // again with the other winner is still a duplicate.
  const std::string seen = Key("duel", posted->player, ":" + posted->opponent + ":" + std::to_string(posted->seed));
  services_.redis->Run({{"GET", owner}}, [this, call, post = *posted, seen](RedisPool::Replies replies) {
    if (!replies) return call->Fail(503, "the server's store is unavailable");
    if ((*replies)[0].text != call->deviceId)
      return call->Fail(403, "only the device that owns the player's character may post its duels");
    // Marked before settling, not after: if the same duel is posted twice at once, only one SET
    // with NX succeeds, and the other post gets the duplicate answer instead of changing the rates
    // again.
    services_.redis->Run(
        {{"SET", seen, call->deviceId, "NX", "EX", std::to_string(kDuelSeconds)}},
        [this, call, post, seen](RedisPool::Replies claimed) {
          if (!claimed) return call->Fail(503, "the server's store is unavailable");
          if ((*claimed)[0].type == RedisReply::Type::Nil) return call->Answer(200, R"({"duplicate":true})");
          DuelReferee::Settle(Database(), post, services_.nowTicks(), [this, call, seen](DuelReferee::Outcome outcome) {
            if (outcome.status == 200) return call->Answer(200, std::move(outcome.body));
            // Not settled: the same duel may be posted again.
            services_.redis->Run({{"DEL", seen}},
                                 [call, outcome](RedisPool::Replies) { call->Fail(outcome.status, outcome.body); });
          });
        });
  });
}

// The body is checked before the claim, so an entry that does not parse leaves the player id
// unclaimed.
void GameApi::PutBoardEntry(const CallPtr& call, const std::string& board, const std::string& player) {
  if (call->request.body.size() > RemoteTreeLayout::kMaxScoreRecordBytes)
    return call->Fail(413, "the entry is too large");
  if (Status s = JsonBody::CheckUtf8(call->request.body); !s) return call->Fail(400, s.message());
  auto record = store::RemoteLeaderboard::ParseRecord(player, call->request.body);
  if (!record) return call->Fail(422, record.message());
  // Claimed under "player", a different key from "charactor", so owning a character and owning a
  // leaderboard player are separate even for equal ids.
  ClaimOwner(call, "player", player, [this, call, board, player, record = *record] {
    // Taken as the list's own pointer and not through Database(), because Report is given the
    // pointer and the callback keeps it. The read afterwards then goes to the database that took
    // the entry.
    auto database = services_.databases[nextDatabase_.fetch_add(1) % services_.databases.size()];
    store::RemoteLeaderboard::Report(database, board, record, [call, database, board, player](Result<int32_t> best) {
      if (!best) return call->Fail(422, best.message());
      // Read back so that the reply shows the entry as the board holds it, rather than repeating
      // what was posted.
      database->Get(*store::RemoteLeaderboard::PathOf(board, player),
                    [call](Result<std::optional<std::string>> stored) {
                      if (!stored || !*stored) return call->Fail(503, "the board entry could not be read back");
                      call->Answer(200, std::move(**stored));
                    });
    });
  });
}

namespace {

// Sends, for example, {"likeCount":7,"counted":false}. The status is 200 whether or not this
// request raised the count; "counted" tells the two apart.
void AnswerCount(const GameApi::CallPtr& call, const char* member, int64_t count, bool counted) {
  platform::JsonWriter w;
  w.StartObject().Key(member).Int64(count).Key("counted").Bool(counted).EndObject();
  call->Json(w);
}

}  // namespace

}  // namespace doodle::server
