/*
 * Serves GameApi through cpp-httplib: one handler turns a routed request into an ApiRequest,
 * blocks its pool thread until the API answers, and sends that answer as JSON. Start binds on the
 * caller's thread, so a failure comes back as an Error, and then listens on thread_. Stop ends the
 * listening and joins that thread, while Wait only joins it.
 */
#include "server/HttplibServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <future>

namespace doodle::server {

HttplibServer::HttplibServer(Options options, GameApi& api)
    : options_(std::move(options)), api_(api), server_(std::make_unique<httplib::Server>()) {}

HttplibServer::~HttplibServer() { Stop(); }

Status HttplibServer::Start() {
  const int threads = std::max(1, options_.threads);
  // httplib calls this when it starts listening, and takes ownership of the raw pointer.
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  server_->set_payload_max_length(options_.maxBody);
  // Its default closes a connection after 5 requests; the devices keep theirs, as with Beast.
  server_->set_keep_alive_max_count(1'000'000);
  server_->set_keep_alive_timeout(30);
  server_->set_tcp_nodelay(true);
  auto handler = [this](const httplib::Request& in, httplib::Response& out) {
    const auto started = std::chrono::steady_clock::now();
    ApiRequest request;
    request.method = in.method;
    request.target = in.target;
    for (const auto& [name, value] : in.headers) {
      std::string lower = name;
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[lower] = value;
    }
    request.body = in.body;
    request.address = in.remote_addr;
    // The reply may come on another thread, so the promise carries it back to this one, which
    // waits in get().
    std::promise<ApiResponse> answered;
    auto answer = answered.get_future();
    api_.Handle(std::move(request), [&answered](ApiResponse response) { answered.set_value(std::move(response)); });
    ApiResponse response = answer.get();
    out.status = response.status;
    out.set_content(response.body, "application/json");
    if (options_.logRequests) {
      const auto micros =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
      const std::string path = in.target.substr(0, std::min(in.target.find('?'), size_t{200}));
      std::fprintf(stderr, "%s %s %d %lldus %s\n", in.method.c_str(), path.c_str(), response.status,
                   static_cast<long long>(micros),
                   response.deviceId.empty() ? "-" : response.deviceId.substr(0, 8).c_str());
    }
  };
  // HEAD goes through the Get pattern; a method with no pattern here, such as OPTIONS, is answered
  // by httplib without reaching the API.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  const int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                                      : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port <= 0) return Error{"cannot listen on " + options_.host + ":" + std::to_string(options_.port)};
  port_ = static_cast<uint16_t>(port);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return {};
}

void HttplibServer::Stop() {
  // Not joinable means never started, already stopped or already joined by Wait, so a repeated
  // call or the destructor then does nothing.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

void HttplibServer::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace doodle::server
