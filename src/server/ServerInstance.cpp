/*
 * Builds a running server from its configuration and takes it down again. Start opens the game's
 * databases and the pool for the server's own keys, gives both to the API, then starts the one
 * HTTP server that config.http names. A failure on the way returns an error and destroys what was
 * built so far. Port, Url and Stop work on whichever HTTP server was created.
 */
#include "server/ServerInstance.h"

#include <charconv>
#include <ctime>
#include <filesystem>

#include "platform/Ticks.h"
#ifdef DOODLE_WITH_HTTPLIB
#include "server/HttplibServer.h"
#endif
#include "store/RemoteDatabaseFactory.h"

namespace doodle::server {

Status ParseListen(std::string_view text, std::string& host, uint16_t& port) {
  // The last colon separates the port, so the colons of an IPv6 host stay in the host:
  // "[::1]:8080" splits into "[::1]" and "8080".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0)
    return Error{"--listen wants HOST:PORT, not \"" + std::string(text) + "\""};
  unsigned value = 0;
  auto digits = text.substr(colon + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The digits must be used up to the end: "80x", an empty port and 65536 all fail, while 0 is
  // accepted. host and port are written only after this check.
  if (ec != std::errc{} || end != digits.data() + digits.size() || value > 65535)
    return Error{"--listen: \"" + std::string(digits) + "\" is not a port"};
  host = std::string(text.substr(0, colon));
  // The brackets only set the address apart from the port; the host is kept bare, and Url puts
  // them back.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  port = static_cast<uint16_t>(value);
  return {};
}

Result<std::unique_ptr<ServerInstance>> ServerInstance::Start(const ServerConfig& config) {
  GameApi::Services services;
  // At least one database is opened even for a count of 0 or less, and the pool below gets the
  // same number of workers.
  for (int i = 0; i < std::max(1, config.redisConnections); ++i) {
    auto db = store::RemoteDatabaseFactory::Open(config.settings, std::filesystem::temp_directory_path(), "redis");
    if (!db) return Error{"the game's store: " + db.message()};
    services.databases.push_back(*db);
  }
  // The server's own keys live beside the game's, on the same server or cluster.
  auto redis = store::RemoteDatabaseFactory::RedisOptionsFrom(config.settings);
  if (!redis) return Error{"the server's store: " + redis.message()};
  services.redis = std::make_shared<RedisPool>(std::move(*redis), std::max(1, config.redisConnections));
  services.nowSeconds = [] { return static_cast<int64_t>(std::time(nullptr)); };
  services.nowTicks = [] { return platform::SystemClock().NowTicks(); };

  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<ServerInstance> instance(new ServerInstance());
  instance->host_ = config.host;
  instance->api_ = std::make_unique<GameApi>(std::move(services), config.limits);
  if (config.http == "httplib") {
#ifdef DOODLE_WITH_HTTPLIB
    HttplibServer::Options options{config.host, config.port, config.limits.maxBody, config.threads, config.logRequests};
    instance->httplib_ = std::make_unique<HttplibServer>(options, *instance->api_);
    if (Status started = instance->httplib_->Start(); !started) return started.error();
    return instance;
#else
    return Error{"this build has no cpp-httplib"};
#endif
  }
  if (config.http != "beast") return Error{"--http is beast or httplib, not \"" + config.http + "\""};
  HttpServer::Options options;
  options.host = config.host;
  options.port = config.port;
  options.maxBody = config.limits.maxBody;
  options.threads = config.threads;
  options.logRequests = config.logRequests;
  instance->http_ = std::make_unique<HttpServer>(options, *instance->api_);
  if (Status started = instance->http_->Start(); !started) return started.error();
  return instance;
}

ServerInstance::~ServerInstance() {
  // The HTTP server was given *api_, so it has to stop before api_ is destroyed.
  Stop();
  api_.reset();
  http_.reset();
  httplib_.reset();
}

void ServerInstance::Stop() {
  if (http_) http_->Stop();
#ifdef DOODLE_WITH_HTTPLIB
  if (httplib_) httplib_->Stop();
#endif
}

uint16_t ServerInstance::Port() const {
#ifdef DOODLE_WITH_HTTPLIB
  if (httplib_) return httplib_->Port();
#endif
  return http_ ? http_->Port() : 0;
}

std::string ServerInstance::Url() const {
  const bool v6 = host_.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(Port());
}

}  // namespace doodle::server
