// The game's HTTP client against a server that is busy for a while: idempotent calls go again
// after a growing pause, each time with headers made afresh, and only a bounded number of times.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "store/server/CurlHttpClient.h"

namespace doodle::store::server {
namespace {

using Clock = std::chrono::steady_clock;

// Answers the n-th request with statuses[n] (the last one again after that), one connection a
// request, and keeps each request's X-Nonce header.
class ScriptedServer {
 public:
  // Needs at least one status, since Serve takes its index from size() - 1.
  explicit ScriptedServer(std::vector<int> statuses) : statuses_(std::move(statuses)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The port is still 0 here, so the system picks a free one and getsockname reads it back. If a
    // call fails, no thread is started and port_ stays 0.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    // Set before the thread starts, so Url can read it without the lock.
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    // On Linux this wakes the accept that Serve is blocked in, and its error ends the loop. The
    // descriptor is closed only after the join, so its number cannot be reused while the thread
    // still uses it.
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> Nonces() {
    std::lock_guard lock(mutex_);
    return nonces_;
  }

 private:
  void Serve() {
    for (size_t served = 0;; ++served) {
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      // A request may arrive in pieces; reading stops at the blank line after the headers and does
      // not wait for the body.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = read(c, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      const size_t at = request.find("X-Nonce: ");
      {
        std::lock_guard lock(mutex_);
        // The 9 is the length of the searched text, so "X-Nonce: n1" yields "n1". It is stored
        // before the answer goes out, so a client that has its answer can rely on Nonces being
        // complete.
        nonces_.push_back(at == std::string::npos ? "" : request.substr(at + 9, request.find("\r\n", at) - at - 9));
      }
      // For {503, 502, 200} the requests get 503, 502, 200 and then 200 again.
      const int status = statuses_[std::min(served, statuses_.size() - 1)];
      const std::string answer =
          "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
      (void)write(c, answer.data(), answer.size());
      close(c);
    }
  }

  std::vector<int> statuses_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> nonces_;
};

TEST(HttpRetry, BusyAnswersAreRetriedWithGrowingPausesAndFreshHeadersUpToTheBound) {
  constexpr int kFirstBackoffMs = 40;
  struct Case {
    const char* what;
    std::vector<int> statuses;
    bool idempotent;
    long answered;
    size_t requests;
  } cases[] = {
      {"busy twice, then served", {503, 502, 200}, true, 200, 3},   {"busy for good", {503}, true, 503, 3},
      {"a gateway timeout, then served", {504, 200}, true, 200, 2}, {"a refusal is final", {401, 200}, true, 401, 1},
      {"a call not safe to repeat", {503, 200}, false, 503, 1},
  };
  // A new server for each case starts the script over. The client is declared after it and so is
  // destroyed before it.
  for (const auto& k : cases) {
    ScriptedServer server(k.statuses);
    CurlHttpClient client({2000, 5000, 2, kFirstBackoffMs, 1 << 16});
    // Counts how often the client asks for headers; atomic because that may happen on a thread of
    // the client.
    std::atomic<int> made{0};
    HttpCall call{"POST",       server.Url() + "/v1/x",
                  "{}",         [&made] { return std::vector<std::string>{"X-Nonce: n" + std::to_string(made++)}; },
                  k.idempotent, {}};
    // The callback has to come exactly once: get would wait for ever without it, and a second
    // set_value throws.
    std::promise<Result<HttpAnswer>> answered;
    const auto started = Clock::now();
    client.Send(std::move(call), [&answered](Result<HttpAnswer> a) { answered.set_value(std::move(a)); });
    auto answer = answered.get_future().get();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    // When the attempts run out, the caller still gets an answer with the last status, 503, not an
    // error.
    ASSERT_TRUE(answer) << k.what << ": " << answer.message();
    EXPECT_EQ(answer->status, k.answered) << k.what;
    std::vector<std::string> expected;
    for (size_t i = 0; i < k.requests; ++i) expected.push_back("n" + std::to_string(i));
    EXPECT_EQ(server.Nonces(), expected) << k.what << ": one request an attempt, each with its own headers";
    // The pauses double: 40 ms before the second attempt, 80 ms before the third.
    const long pauses = kFirstBackoffMs * ((1L << (k.requests - 1)) - 1);
    // Three requests give 40 * (4 - 1) = 120 = 40 + 80 ms, and a single one gives 0. Only a lower
    // bound is checked, as a slow machine may take longer.
    EXPECT_GE(waited, pauses) << k.what;
  }
}

}  // namespace
}  // namespace doodle::store::server
