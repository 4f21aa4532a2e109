/*
 * Sets up what the server tests run against: servers over a Redis store, devices and repositories
 * that talk to them, and a direct connection to the same store. The constructor either uses
 * servers already running or starts two of its own, and when something is missing it leaves a
 * reason to skip and no addresses. Requests from devices take the way through the servers, while
 * Put, PutRate and Read go around them, so a test can prepare a state or check one without relying
 * on the code it tests. All of them meet under one key prefix. Repositories call back into the
 * harness, so it must outlive them.
 */
#include "server/ServerHarness.h"

#include <ctime>
#include <future>
#include <thread>

#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/Png.h"
#include "store/Rate.h"
#include "store/RemoteOutbox.h"
#include "store/online/OnlineBackends.h"
#include "store/redis/RedisConnection.h"
#include "store/redis/RedisRealtimeDatabase.h"

namespace doodle::server::testing {

using store::testing::Await;

namespace {

store::redis::RedisOptions RedisAt(int port, std::string prefix) {
  store::redis::RedisOptions o;
  o.host = "127.0.0.1";
  o.port = port;
  o.keyPrefix = std::move(prefix);
  return o;
}

// Deletes the keys under the prefix and quietly gives up if Redis does not answer. The prefix must
// not be empty, or the pattern would be a bare star and match the whole database.
void Wipe(const store::redis::RedisOptions& options) {
  store::redis::RedisConnection c(options);
  if (!c.Connect()) return;
  // Redis scans start at cursor 0 and are over when 0 comes back. A batch may be empty in the
  // middle of a scan, so the loop goes by the cursor and not by the number of keys.
  std::string cursor = "0";
  do {
    auto reply = c.Command({"SCAN", cursor, "MATCH", options.keyPrefix + "*", "COUNT", "1000"});
    if (!reply || reply->elements.size() != 2) return;
    cursor = reply->elements[0].text;
    std::vector<std::string> del{"DEL"};
    for (const auto& key : reply->elements[1].elements) del.push_back(key.text);
    // The list starts with the command itself, so a size of 1 means no keys, and Redis answers a
    // DEL without keys with an error.
    if (del.size() > 1) (void)c.Command(del);
  } while (cursor != "0");
}

}  // namespace

// An empty id gets a new GUID; any other is kept unchecked, so a test can also make a character
// with a malformed one. The picture is a real PNG of one colour, side by side pixels large.
core::CharactorPtr MakeCharactor(std::string id, int side) {
  auto c = std::make_shared<core::Charactor>();
  c->id = id.empty() ? platform::NewGuid() : std::move(id);
  c->base64image = platform::EncodeBase64(platform::EncodePng(engine::Picture(side, side, {200, 10, 10, 255})));
  c->name = "Blob";
  c->maxHitPoint = c->hitPoint = 300;
  c->attackPoint = 50;
  c->hissatsuAttackPoint = 150;
  c->diffencePoint = 40;
  c->maxSpeedPoint = c->speedPoint = 60;
  c->hissatsuHatsudoRate = 10;
  c->hitRate = 80;
  c->dodgeRate = 20;
  c->hissatsuwazaName = "Zap";
  return c;
}

// Never throws for a missing Redis or a server that does not start: it fills skipReason, leaves
// urls empty and returns, and the tests skip.
ServerHarness::ServerHarness(ApiLimits limits) {
  // The same tests run on one Redis and, with DOODLE_TEST_SERVER_STORE=cluster, on the Redis Cluster.
  const char* store = std::getenv("DOODLE_TEST_SERVER_STORE");
  const bool cluster = store && std::string_view(store) == "cluster";
  const char* port = std::getenv("DOODLE_TEST_REDIS_PORT");
  const std::vector<std::string> nodes = store::testing::TestClusterNodes();
  if (cluster && nodes.empty()) {
    skipReason = "DOODLE_TEST_REDIS_CLUSTER is not set; run under scripts/with-redis-cluster";
    return;
  }
  if (!cluster && (!port || !*port)) {
    skipReason = "DOODLE_TEST_REDIS_PORT is not set; run under scripts/with-redis";
    return;
  }
  const char* external = std::getenv("DOODLE_TEST_SERVER_URLS");
  const char* externalPrefix = std::getenv("DOODLE_TEST_SERVER_PREFIX");
  store::redis::RedisOptions direct;
  // Servers running elsewhere are used only with the single Redis. They keep their own settings,
  // so the limits passed in have no effect on them.
  if (external && *external && !cluster) {
    prefix_ = externalPrefix && *externalPrefix ? externalPrefix : "doodle:";
    direct = RedisAt(std::atoi(port), prefix_);
    // These servers use a prefix that lasts from run to run, so it is emptied before the test and
    // not only after it.
    Wipe(direct);
    std::string all = external;
    // Splits the list at the commas and drops empty parts, so "a,,b" gives a and b. After the last
    // part start is one past the end, which stops the loop.
    for (size_t start = 0; start <= all.size();) {
      size_t comma = all.find(',', start);
      if (comma == std::string::npos) comma = all.size();
      if (comma > start) urls.push_back(all.substr(start, comma - start));
      start = comma + 1;
    }
  } else {
    prefix_ = "test:" + platform::NewGuid() + ":";
    ServerConfig config;
    if (cluster) {
      std::string list;
      for (const auto& node : nodes) list += (list.empty() ? "" : ",") + node;
      config.settings.Set("online.redis.cluster", list);
      config.settings.Set("online.redis.replicaAckTimeoutMs", std::to_string(store::testing::kTestReplicaAckTimeoutMs));
      direct.cluster = nodes;
      direct.replicaAckTimeoutMs = store::testing::kTestReplicaAckTimeoutMs;
      direct.keyPrefix = prefix_;
    } else {
      config.settings.Set("online.redis.host", "127.0.0.1");
      config.settings.Set("online.redis.port", port);
      direct = RedisAt(std::atoi(port), prefix_);
    }
    // The servers and the direct connection must have the same prefix, or neither would see what
    // the other writes.
    config.settings.Set("online.redis.keyPrefix", prefix_);
    config.redisConnections = 2;
    config.threads = 2;
    config.logRequests = false;
    config.limits = limits;
    // Both servers get the same settings and so the same store; a test passes only if what one of
    // them writes is there for the other.
    for (int i = 0; i < 2; ++i) {
      auto server = ServerInstance::Start(config);
      if (!server) {
        skipReason = "the server did not start: " + server.message();
        // Drops the address of a first server that did start, so a half-built harness has no
        // addresses.
        urls.clear();
        return;
      }
      urls.push_back((*server)->Url());
      servers_.push_back(std::move(*server));
    }
  }
  auto db = store::redis::RedisRealtimeDatabase::Open(direct);
  if (!db) {
    skipReason = db.message();
    urls.clear();
    return;
  }
  // The parameter-like local above hides the member of the same name, hence this. The database is
  // given back through Release and not by a plain delete.
  this->direct = std::shared_ptr<store::RealtimeDatabase>(db->release(), &store::RealtimeDatabase::Release);
  wipeOnExit_ = !cluster;
  raw_ = std::make_unique<store::server::CurlHttpClient>(
      store::server::CurlHttpClient::Options{2000, 10000, 0, 100, 1 << 24});
}

// The servers stop before the keys are wiped, as a request still running could otherwise write new
// ones afterwards. Only a prefix starting with test: is wiped, so the default one of outside
// servers keeps its data.
ServerHarness::~ServerHarness() {
  raw_.reset();
  servers_.clear();
  direct.reset();
  // The cluster is a scratch one of scripts/with-redis-cluster, gone after the run.
  if (wipeOnExit_ && !prefix_.empty() && prefix_.rfind("test:", 0) == 0)
    if (const char* port = std::getenv("DOODLE_TEST_REDIS_PORT")) Wipe(RedisAt(std::atoi(port), prefix_));
}

// Each call makes a new identity but does not register it; NewRegisteredDevice does that too.
std::shared_ptr<store::server::ServerRealtimeDatabase> ServerHarness::NewDevice() {
  store::server::ServerRealtimeDatabase::Options options;
  options.urls = urls;
  auto* db = new store::server::ServerRealtimeDatabase(options, store::server::DeviceIdentity::Generate());
  return std::shared_ptr<store::server::ServerRealtimeDatabase>(
      db, [](store::server::ServerRealtimeDatabase* d) { store::RealtimeDatabase::Release(d); });
}

std::shared_ptr<store::server::ServerRealtimeDatabase> ServerHarness::NewRegisteredDevice() {
  auto device = NewDevice();
  // Sent by the raw client, so it is one request from this address and counts towards the address
  // limit.
  const auto answer = Raw("POST", "/v1/devices", R"({"publicKey":")" + device->Identity().PublicKeyBase64() + R"("})");
  if (answer.status != 200) throw std::runtime_error("registering failed: " + answer.body);
  return device;
}

std::shared_ptr<store::RemoteRepository> ServerHarness::RepositoryOf(
    std::shared_ptr<store::RealtimeDatabase> database, std::shared_ptr<platform::PreferenceStore> outbox) {
  // Without an outbox given, the repository gets one of its own in memory, which the caller cannot
  // look into.
  if (!outbox) outbox = std::make_shared<platform::MemoryPreferenceStore>();
  return store::RemoteRepository::Create({std::move(database), mainThread, std::move(outbox),
                                          [this](const std::string& id) { liked.push_back(id); },
                                          [this](const std::string& id) { reported.push_back(id); }});
}

// Waits up to 60 seconds and runs the main thread's tasks in each round, since no other thread
// here does so and work handed to it would otherwise stay undone.
bool ServerHarness::WaitForEmptyOutbox(const std::shared_ptr<platform::PreferenceStore>& store) {
  store::RemoteOutbox outbox(store);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!outbox.Entries().empty() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mainThread->Drain();
  }
  // Looks once more, so an outbox that emptied just as the time ran out still counts as empty.
  return outbox.Entries().empty();
}

void ServerHarness::Put(const core::Charactor& c) {
  Await<Status>([&](auto done) { direct->Set(*store::DatabasePath::Of({"charactors", c.id}), c.ToJson(), done); });
}

// Can store any rate, which a device cannot do through the servers.
void ServerHarness::PutRate(const std::string& id, int32_t rate) {
  platform::JsonWriter w;
  store::Rate(id, rate, 5).WriteJson(w);
  Await<Status>([&](auto done) { direct->Set(*store::DatabasePath::Of({"rates", id}), w.Take(), done); });
}

std::optional<std::string> ServerHarness::Read(std::string_view path) {
  return *Await<Result<std::optional<std::string>>>([&](auto done) {
            direct->Get(store::testing::P(path), done);
          }).value;
}

store::server::HttpAnswer ServerHarness::Raw(const std::string& method, const std::string& target,
                                             const std::string& body, std::vector<std::string> headers, size_t server) {
  store::server::HttpCall call;
  call.method = method;
  // The index wraps around, so with two servers 0 means the first and 3 the second. At least one
  // address is needed.
  call.url = urls[server % urls.size()] + target;
  call.body = body;
  call.headers = [headers] { return headers; };
  call.idempotent = false;
  auto answer = Await<Result<store::server::HttpAnswer>>([&](auto done) { raw_->Send(call, done); }).value;
  // Only a call that got no HTTP answer throws. A refusal such as 429 comes back as an ordinary
  // answer for the test to check.
  if (!answer) throw std::runtime_error(answer.message());
  return *answer;
}

std::vector<std::string> ServerHarness::SignedHeaders(const store::server::ServerRealtimeDatabase& device,
                                                      const std::string& method, const std::string& target,
                                                      const std::string& body, int64_t timestamp, std::string nonce) {
  using store::server::RequestSigning;
  // Zero and an empty nonce stand for now and a new one. Given values are used as they are, so a
  // test can send an old time or the same nonce twice.
  if (timestamp == 0) timestamp = static_cast<int64_t>(std::time(nullptr));
  if (nonce.empty()) nonce = RequestSigning::NewNonce();
  const auto& id = device.Identity();
  // The signature covers the same time and nonce that go out in the headers, as well as the
  // method, target and body; a change to one of them afterwards would make it wrong.
  return {"X-Device-Id: " + id.DeviceId(), "X-Timestamp: " + std::to_string(timestamp), "X-Nonce: " + nonce,
          "X-Signature: " + RequestSigning::Sign(id.SecretKey(), method, target, timestamp, nonce, body)};
}

store::server::HttpAnswer ServerHarness::Signed(const store::server::ServerRealtimeDatabase& device,
                                                const std::string& method, const std::string& target,
                                                const std::string& body, int64_t timestamp, std::string nonce) {
  // Signs exactly the method, target and body that it sends. For a mismatch on purpose, call
  // SignedHeaders and Raw separately.
  return Raw(method, target, body, SignedHeaders(device, method, target, body, timestamp, std::move(nonce)));
}

}  // namespace doodle::server::testing
