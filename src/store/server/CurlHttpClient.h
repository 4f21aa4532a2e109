#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Result.h"

namespace doodle::store::server {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

struct HttpCall {
  std::string method;
  std::string url;
  std::string body;
  // Made again for every attempt, so a retried signed write carries a fresh nonce.
  std::function<std::vector<std::string>()> headers;
  // Safe to send twice: retried after a transport failure or a busy server.
  bool idempotent = true;
  // Where a retry goes (empty: the same URL), so one dead server among several is passed over.
  std::function<std::string()> retryUrl;
};

// HTTP/1.1 over libcurl's multi interface on one worker thread. Every completion runs once on
// that thread, never on the caller's stack.
class CurlHttpClient {
 public:
  struct Options {
    int connectTimeoutMs = 2000;
    int requestTimeoutMs = 5000;
    int retries = 2;
    int firstBackoffMs = 100;
    size_t maxAnswerBytes = 1 << 20;
  };
  using Done = std::function<void(Result<HttpAnswer>)>;

  explicit CurlHttpClient(Options options);
  ~CurlHttpClient();
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void Send(HttpCall call, Done done);
  // Runs `task` on the worker thread (answers decided before anything is sent).
  void Defer(std::function<void()> task);

 private:
  struct Transfer;
  void WorkerLoop();
  void Start(std::unique_ptr<Transfer> transfer);
  void Finish(Transfer* transfer, int curlCode);

  Options options_;
  void* multi_ = nullptr;
  std::mutex mutex_;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::unique_ptr<Transfer>> waiting_;  // retries not yet due
  std::vector<std::unique_ptr<Transfer>> running_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace doodle::store::server
