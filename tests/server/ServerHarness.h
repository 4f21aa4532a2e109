#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/MainThreadQueue.h"
#include "platform/MemoryPreferenceStore.h"
#include "server/ServerInstance.h"
#include "store/RemoteRepository.h"
#include "store/online/OnlineBackends.h"
#include "store/server/CurlHttpClient.h"
#include "store/server/ServerRealtimeDatabase.h"

namespace doodle::server::testing {

// Two game servers on one Redis, under a key prefix of this test's own. With DOODLE_TEST_SERVER_URLS
// (and DOODLE_TEST_SERVER_PREFIX) the servers are processes started outside, and the prefix is
// wiped first; otherwise two instances run in this process, on the Redis Cluster when
// DOODLE_TEST_SERVER_STORE is "cluster". `direct` is the store behind them.
class ServerHarness {
 public:
  explicit ServerHarness(ApiLimits limits = {});
  // The servers run in this process, with the limits given.
  bool InProcess() const { return !servers_.empty(); }
  ~ServerHarness();

  bool Available() const { return !urls.empty(); }
  // A new device (its own key) talking to both servers in turn.
  std::shared_ptr<store::server::ServerRealtimeDatabase> NewDevice();
  // The same, registered already (for hand-made signed requests).
  std::shared_ptr<store::server::ServerRealtimeDatabase> NewRegisteredDevice();
  // `outbox` is the local store its unsent writes wait in (a fresh one when not given).
  std::shared_ptr<store::RemoteRepository> RepositoryOf(std::shared_ptr<store::RealtimeDatabase> database,
                                                        std::shared_ptr<platform::PreferenceStore> outbox = nullptr);

  // Drains the main thread, where acknowledgements land, until every write kept in `outbox` is
  // acknowledged (false after a minute).
  bool WaitForEmptyOutbox(const std::shared_ptr<platform::PreferenceStore>& outbox);

  void Put(const core::Charactor& c);
  void PutRate(const std::string& id, int32_t rate);
  std::optional<std::string> Read(std::string_view path);

  // A raw request with the given headers, for forged and malformed ones.
  store::server::HttpAnswer Raw(const std::string& method, const std::string& target, const std::string& body,
                                std::vector<std::string> headers = {}, size_t server = 0);
  // A signed request from `device`; `tamper` may change the headers after signing.
  store::server::HttpAnswer Signed(const store::server::ServerRealtimeDatabase& device, const std::string& method,
                                   const std::string& target, const std::string& body, int64_t timestamp = 0,
                                   std::string nonce = "");
  static std::vector<std::string> SignedHeaders(const store::server::ServerRealtimeDatabase& device,
                                                const std::string& method, const std::string& target,
                                                const std::string& body, int64_t timestamp = 0, std::string nonce = "");

  std::string skipReason;
  std::vector<std::string> urls;
  std::shared_ptr<store::RealtimeDatabase> direct;
  std::shared_ptr<engine::MainThreadQueue> mainThread = std::make_shared<engine::MainThreadQueue>();
  std::vector<std::string> liked, reported;

 private:
  std::string prefix_;
  bool wipeOnExit_ = false;
  std::vector<std::unique_ptr<ServerInstance>> servers_;
  std::unique_ptr<store::server::CurlHttpClient> raw_;
};

core::CharactorPtr MakeCharactor(std::string id = "", int side = 50);

}  // namespace doodle::server::testing
