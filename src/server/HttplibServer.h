#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/Result.h"
#include "server/GameApi.h"

namespace httplib {
class Server;
}

namespace doodle::server {

// The same API on cpp-httplib's blocking server (a thread per connection from a pool), kept to
// measure against the Beast server; `--http httplib` selects it.
class HttplibServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    size_t maxBody = 600 * 1024;
    int threads = 256;
    bool logRequests = true;
  };

  HttplibServer(Options options, GameApi& api);
  ~HttplibServer();

  Status Start();
  uint16_t Port() const { return port_; }
  void Stop();
  void Wait();

 private:
  Options options_;
  GameApi& api_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  uint16_t port_ = 0;
};

}  // namespace doodle::server
