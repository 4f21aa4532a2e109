#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Result.h"

struct redisContext;

namespace doodle::store::redis {

struct RedisOptions {
  std::string host;
  int port = 6379;
  std::string user;  // ACL user; empty uses the default user
  std::string password;
  int database = 0;
  int connectTimeoutMs = 2000;
  int commandTimeoutMs = 2000;
  std::string keyPrefix = "doodle:";
  int maxBackoffMs = 5000;
  // Seed nodes of a Redis Cluster ("host:port"); empty for one server at host:port.
  std::vector<std::string> cluster;
  // On a cluster: reads go to a replica of the slot's master when it has one.
  bool readFromReplicas = false;
  // On a cluster: a like or report is acknowledged only once this many replicas hold it, so a
  // master failing right after cannot lose it (0 acknowledges at once).
  int replicaAcks = 1;
  int replicaAckTimeoutMs = 250;
};

// One reply, copied out of hiredis so the reply object is freed at once.
struct RedisReply {
  enum class Type { Nil, String, Integer, Array, Status, Error, Other };
  Type type = Type::Nil;
  std::string text;
  long long integer = 0;
  std::vector<RedisReply> elements;
};

// A blocking connection used by one thread. A transport failure marks it broken; an error reply
// from the server is a failed command on a healthy connection. Scripts (EVAL, EVAL_RO) are sent by
// their digest once the server holds them; a server that lost them answers NOSCRIPT, which the
// caller retries (the script is loaded again first).
class RedisConnection {
 public:
  explicit RedisConnection(RedisOptions options) : options_(std::move(options)) {}
  RedisConnection(RedisOptions options, std::string host, int port) : options_(std::move(options)) {
    options_.host = std::move(host);
    options_.port = port;
  }
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  Status Connect();
  void Disconnect();
  bool Connected() const { return context_ != nullptr && !broken_; }
  bool Broken() const { return broken_; }
  std::string Name() const;

  Result<RedisReply> Command(const std::vector<std::string>& args);
  // Sends every command, then reads every reply: one round trip for the lot.
  Result<std::vector<RedisReply>> Pipeline(const std::vector<std::vector<std::string>>& commands);
  // The two halves of a pipeline, so several connections can be written before any is read.
  Status Send(const std::vector<std::vector<std::string>>& commands);
  Result<std::vector<RedisReply>> Receive(size_t count);

 private:
  Error TransportError(const char* what);
  // The digest of a script this server holds, loading it when it does not yet; empty on failure.
  const std::string& Digest(const std::string& script);

  RedisOptions options_;
  redisContext* context_ = nullptr;
  bool broken_ = false;
  std::map<std::string, std::string, std::less<>> digests_;
};

}  // namespace doodle::store::redis
