/*
 * Accepts TCP connections in turn onto a set of single-threaded io_contexts and runs each as a
 * Session: read a request, pass it to GameApi, write the answer, then read again or close. The API
 * may answer from any thread, so the answer is posted back to the connection's own context, and
 * session state needs no lock. A request the parser refuses is answered with 400 or 413, and
 * leftover input is drained before the close. Start binds and launches the threads, Stop halts and
 * joins them, and Wait blocks until then.
 */
#include "server/HttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace doodle::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kIdleTimeout = std::chrono::seconds(30);
constexpr unsigned kMaxHeaderBytes = 8 * 1024;
// After refusing a request whose body was never read, what the client still sends is read and
// dropped for a while: closing with unread bytes resets the connection, and the client would see
// a failed send instead of the refusal.
constexpr auto kLingerTimeout = std::chrono::seconds(5);
constexpr size_t kMaxLingerBytes = 32u << 20;

// With no '?' find gives npos and the cap of 200 applies; "/a?b=1" gives "/a", so query values
// stay out of the log.
std::string PathOnly(std::string_view target) {
  return std::string(target.substr(0, std::min(target.find('?'), size_t{200})));
}

void LogLine(std::string_view method, std::string_view target, int status, long long micros, std::string_view device) {
  char line[512];
  const std::string path = PathOnly(target);
  const std::string who = device.empty() ? "-" : std::string(device.substr(0, 8));
  const int n =
      std::snprintf(line, sizeof line, "%.*s %s %d %lldus %s\n", static_cast<int>(std::min<size_t>(method.size(), 16)),
                    method.data(), path.c_str(), status, micros, who.c_str());
  if (n > 0) std::fwrite(line, 1, static_cast<size_t>(std::min<int>(n, sizeof line - 1)), stderr);
}

// Kept alive by the shared_ptr captured in whichever handler is pending: once a handler returns
// without starting another operation or handing its pointer on, the session and its socket are
// destroyed.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, GameApi& api, const HttpServer::Options& options)
      : stream_(std::move(socket)), api_(api), options_(options) {}

  void Start() {
    // The accept handler runs on the acceptor's context, so the first read is moved to the thread
    // of the socket's own context.
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

 private:
  void Read() {
    // A parser takes one message only, so each request gets a new one; buffer_ stays, since it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(options_.maxBody);
    parser_->header_limit(kMaxHeaderBytes);
    stream_.expires_after(kIdleTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    // These mean the connection ended or timed out, so no answer is sent; a stream that ends in
    // the middle of a request gives a different error and gets the 400 below.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset || ec == asio::error::eof)
      return Close();
    started_ = std::chrono::steady_clock::now();
    if (ec) {
      const bool tooLarge = ec == http::error::body_limit || ec == http::error::header_limit;
      ApiResponse refused{tooLarge ? 413 : 400,
                          tooLarge ? R"({"error":"the request is larger than the server accepts"})"
                                   : R"({"error":"the request is not valid HTTP/1.1"})",
                          ""};
      method_ = "?";
      target_ = "?";
      linger_ = true;
      // Keep-alive is off because after a parse failure there is no telling where the next request
      // begins.
      return Write(std::move(refused), false);
    }
    auto& message = parser_->get();
    ApiRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
      std::string name(field.name_string());
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers[std::move(name)] = std::string(field.value());
    }
    request.body = std::move(message.body());
    beast::error_code ignored;
    auto remote = stream_.socket().remote_endpoint(ignored);
    request.address = ignored ? "unknown" : remote.address().to_string();
    method_ = request.method;
    target_ = request.target;
    keepAlive_ = message.keep_alive();
    api_.Handle(std::move(request), [self = shared_from_this()](ApiResponse response) {
      // post, not dispatch, so that Write runs after OnRead has returned even when the API replies
      // at once on this thread.
      asio::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->Write(std::move(response), self->keepAlive_);
      });
    });
  }

  void Write(ApiResponse response, bool keepAlive) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
    if (options_.logRequests) LogLine(method_, target_, response.status, micros, response.deviceId);
    // async_write holds only a reference to the message, so the completion handler shares
    // ownership of it until the write ends; 11 means HTTP/1.1.
    auto answer = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), 11);
    answer->set(http::field::server, "doodle-brawl-server");
    answer->set(http::field::content_type, "application/json");
    answer->keep_alive(keepAlive);
    answer->body() = std::move(response.body);
    answer->prepare_payload();
    stream_.expires_after(kIdleTimeout);
    http::async_write(stream_, *answer, [self = shared_from_this(), answer, keepAlive](beast::error_code ec, size_t) {
      if (!ec && self->linger_) return self->Linger();
      if (ec || !keepAlive) return self->Close();
      self->Read();
    });
  }

  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Set once for the whole drain: Drop does not renew it, so a client that keeps sending is
    // still cut off after 5 seconds.
    stream_.expires_after(kLingerTimeout);
    Drop();
  }

  void Drop() {
    if (dropped_ >= kMaxLingerBytes) return Close();
    scratch_.resize(64 * 1024);
    stream_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->dropped_ += n;
      if (ec) return self->Close();
      self->Drop();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  GameApi& api_;
  const HttpServer::Options& options_;
  std::chrono::steady_clock::time_point started_{};
  std::string method_, target_;
  bool keepAlive_ = true;
  bool linger_ = false;
  size_t dropped_ = 0;
  std::vector<char> scratch_;
};

}  // namespace

// One io_context per thread, each connection on one of them for its whole life: a connection's
// handlers and the answers posted back to it wake exactly its own thread, never a shared
// scheduler that hands each event on to another idle thread first.
struct HttpServer::Impl {
  // The guards keep run() from returning while a context has no work; at least one context exists
  // even for threads = 0, as the acceptor needs contexts[0].
  Impl(Options o, GameApi& a) : options(std::move(o)), api(a) {
    for (int i = 0; i < std::max(1, options.threads); ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      guards.emplace_back(contexts.back()->get_executor());
    }
    acceptor.emplace(*contexts[0]);
  }

  void Accept() {
    // Round robin: with 4 contexts the connections go to 0, 1, 2, 3, 0. next needs no lock,
    // because Start calls this before the threads exist and later calls run on the acceptor's
    // context.
    auto& context = *contexts[next++ % contexts.size()];
    acceptor->async_accept(context, [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Session>(std::move(socket), api, options)->Start();
      }
      Accept();
    });
  }

  Options options;
  GameApi& api;
  // Declared before the guards and the acceptor, which refer to the contexts and so must be
  // destroyed first.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  std::optional<tcp::acceptor> acceptor;
  size_t next = 0;
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable stopped;
  bool running = false;
};

HttpServer::HttpServer(Options options, GameApi& api) : impl_(std::make_unique<Impl>(std::move(options), api)) {}

HttpServer::~HttpServer() { Stop(); }

Status HttpServer::Start() {
  beast::error_code ec;
  auto address = asio::ip::make_address(impl_->options.host, ec);
  if (ec) return Error{"cannot listen on \"" + impl_->options.host + "\": not an IP address"};
  tcp::endpoint endpoint(address, impl_->options.port);
  auto& acceptor = *impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    return Error{"cannot listen on " + impl_->options.host + ":" + std::to_string(impl_->options.port) + ": " +
                 ec.message()};
  impl_->Accept();
  impl_->running = true;
  for (auto& context : impl_->contexts) impl_->threads.emplace_back([&context] { context->run(); });
  return {};
}

// Asks the socket itself, so a configured port of 0 yields the one the system picked; the result
// is 0 if the acceptor is not open.
uint16_t HttpServer::Port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor->local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

// The flag lets only one caller stop and join; a call when not running returns at once. It must
// not run on one of the server's own threads, since a thread cannot join itself.
void HttpServer::Stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->running) return;
    impl_->running = false;
  }
  for (auto& context : impl_->contexts) context->stop();
  for (auto& t : impl_->threads)
    if (t.joinable()) t.join();
  impl_->threads.clear();
  impl_->stopped.notify_all();
}

// Returns at once if the server is not running; the predicate also covers spurious wake-ups.
void HttpServer::Wait() {
  std::unique_lock lock(impl_->mutex);
  impl_->stopped.wait(lock, [this] { return !impl_->running; });
}

}  // namespace doodle::server
