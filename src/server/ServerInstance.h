#pragma once

#include <memory>
#include <string>

#include "engine/Result.h"
#include "platform/Settings.h"
#include "server/GameApi.h"
#include "server/HttpServer.h"

namespace doodle::server {
class HttplibServer;
}

namespace doodle::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  // The game's settings ("online.redis.*", DOODLE_REDIS_*): the same Redis the game would use.
  platform::Settings settings;
  int redisConnections = 4;
  int threads = 4;
  ApiLimits limits;
  bool logRequests = true;
  // "beast" (the server) or "httplib" (cpp-httplib, to compare).
  std::string http = "beast";
};

// One running server: its connections to Redis, the API and the HTTP listener. Stopping ends the
// listener before the stores it calls.
class ServerInstance {
 public:
  static Result<std::unique_ptr<ServerInstance>> Start(const ServerConfig& config);
  ~ServerInstance();

  uint16_t Port() const;
  std::string Url() const;
  void Stop();

 private:
  ServerInstance() = default;
  std::string host_;
  std::unique_ptr<GameApi> api_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<HttplibServer> httplib_;
};

// "127.0.0.1:8080" → host and port.
Status ParseListen(std::string_view text, std::string& host, uint16_t& port);

}  // namespace doodle::server
