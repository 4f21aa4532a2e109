#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/ApiMessage.h"
#include "server/RedisPool.h"
#include "server/RequestTarget.h"
#include "store/RealtimeDatabase.h"
#include "store/server/RequestSigning.h"

namespace doodle::server {

struct ApiLimits {
  size_t maxBody = 600 * 1024;
  // Requests per second and burst; 0 turns a limit off.
  double deviceRate = 20;
  double deviceBurst = 40;
  double addressRate = 200;
  double addressBurst = 400;
};

// The game's HTTP/JSON API: reads of the online pool, and writes that only a registered device
// with a valid signature may make, to what it owns. The tree behind it is the game's own online
// store; the server's own bookkeeping (device keys, owners, who liked or reported, nonces, rate
// buckets, posted duels) lives in Redis beside it. Stateless: any number of instances can share
// one Redis.
class GameApi {
 public:
  struct Services {
    // Taken in turn; each is one connection's worth of the game's store.
    std::vector<std::shared_ptr<store::RealtimeDatabase>> databases;
    std::shared_ptr<RedisPool> redis;
    std::function<int64_t()> nowSeconds;  // Unix time
    std::function<int64_t()> nowTicks;    // the game's ticks, for the records it writes
  };
  using Reply = std::function<void(ApiResponse)>;

  GameApi(Services services, ApiLimits limits);
  // Waits for the requests under way; stop the HTTP listener first.
  ~GameApi();
  GameApi(const GameApi&) = delete;
  GameApi& operator=(const GameApi&) = delete;

  // `reply` runs exactly once, on any thread.
  void Handle(ApiRequest request, Reply reply);

  struct Call;
  using CallPtr = std::shared_ptr<Call>;

 private:
  store::RealtimeDatabase& Database();
  std::string Key(std::string_view kind, std::string_view tag, std::string_view rest = {}) const;
  void Route(const CallPtr& call);
  void Authenticate(const CallPtr& call, std::function<void()> then);
  void LimitAddress(const CallPtr& call, std::function<void()> then);
  void ClaimOwner(const CallPtr& call, std::string_view kind, const std::string& id, std::function<void()> then);

  void Health(const CallPtr& call);
  void RegisterDevice(const CallPtr& call);
  void GetNode(const CallPtr& call, store::DatabasePath path);
  void QueryChildren(const CallPtr& call, store::DatabasePath collection, bool byKey, std::string child, bool count);
  void PutCharactor(const CallPtr& call, const std::string& id);
  void RemoveCharactor(const CallPtr& call, const std::string& id);
  void GetLikes(const CallPtr& call, const std::string& id);
  void Like(const CallPtr& call, const std::string& id);
  void Report(const CallPtr& call, const std::string& id);
  void PutRate(const CallPtr& call, const std::string& id);
  void PostDuel(const CallPtr& call);
  void PutBoardEntry(const CallPtr& call, const std::string& board, const std::string& player);

  void Began();
  void Ended();

  Services services_;
  ApiLimits limits_;
  std::atomic<size_t> nextDatabase_{0};
  std::mutex keysMutex_;
  std::unordered_map<std::string, store::server::RequestSigning::PublicKey> keys_;
  std::mutex flightMutex_;
  std::condition_variable flightDone_;
  size_t inFlight_ = 0;
};

}  // namespace doodle::server
