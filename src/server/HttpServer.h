#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Result.h"
#include "server/GameApi.h"

namespace doodle::server {

// HTTP/1.1 with keep-alive on Boost.Beast: reads a request within the size limits, hands it to the
// API and writes one line per request to the log (method, path, status, microseconds, device).
class HttpServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port (Port() tells which)
    size_t maxBody = 600 * 1024;
    int threads = 4;
    bool logRequests = true;
  };

  HttpServer(Options options, GameApi& api);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and starts serving on the server's own threads.
  Status Start();
  uint16_t Port() const;
  // Stops accepting and ends every connection; waits for the threads.
  void Stop();
  // Blocks until Stop (from a signal handler's thread or another thread).
  void Wait();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace doodle::server
