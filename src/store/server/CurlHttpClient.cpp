/*
 * Runs HTTP requests on one worker thread that alone drives the curl multi handle, apart from
 * wakeups. Send and Defer put work in queues under the mutex and wake the worker, which starts
 * transfers, collects finished ones and calls their completions. A transfer goes from incoming_ to
 * running_, and from there either to its completion or to waiting_ for another attempt. running_
 * and waiting_ belong to the worker and need no lock. Destruction stops the loop, fails what is
 * left and joins the thread.
 */
#include "store/server/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "store/RealtimeDatabase.h"

namespace doodle::store::server {

namespace {

using Clock = std::chrono::steady_clock;

// The static makes the global initialisation run once even if several clients are built at the
// same time.
void EnsureCurl() {
  static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)ready;
}

}  // namespace

// One request with everything curl points into while it runs. It lives behind a unique_ptr so its
// address stays the same as it moves between the queues.
struct CurlHttpClient::Transfer {
  HttpCall call;
  Done done;
  int attempt = 0;
  Clock::time_point due{};
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string answer;
  bool tooLong = false;
  size_t maxBytes = 0;

  ~Transfer() { Reset(); }
  // Clears what belongs to one attempt and keeps the call, the completion and the attempt count,
  // so the same object can be started again.
  void Reset() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    easy = nullptr;
    headers = nullptr;
    answer.clear();
    tooLong = false;
  }
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    // Returning fewer bytes than were offered makes curl abort the transfer. tooLong lets Finish
    // tell this from a network failure.
    if (t->answer.size() + n > t->maxBytes) {
      t->tooLong = true;
      return 0;
    }
    t->answer.append(data, n);
    return n;
  }
};

CurlHttpClient::CurlHttpClient(Options options) : options_(options) {
  EnsureCurl();
  multi_ = curl_multi_init();
  // The multi handle has to exist before the worker starts, because the loop uses it at once.
  worker_ = std::thread([this] { WorkerLoop(); });
}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  // The completions of unfinished requests run on the worker before join returns, so what they
  // capture must still be alive here. The multi handle is freed only after that.
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Send(HttpCall call, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->call = std::move(call);
  transfer->done = std::move(done);
  transfer->maxBytes = options_.maxAnswerBytes;
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Defer(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::Start(std::unique_ptr<Transfer> t) {
  t->Reset();
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->call.url.c_str());
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->call.method.c_str());
  if (t->call.method == "GET") curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  if (!t->call.body.empty() || t->call.method == "POST" || t->call.method == "PUT") {
    // curl does not copy this buffer; call.body has to stay unchanged until the easy handle is
    // cleaned up.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->call.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->call.body.size()));
  }
  t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
  // A header name with nothing after the colon removes curl's own header, here "Expect:
  // 100-continue", which could delay a larger body while curl waits for the server's go-ahead.
  t->headers = curl_slist_append(t->headers, "Expect:");
  if (t->call.headers)
    for (const auto& h : t->call.headers()) t->headers = curl_slist_append(t->headers, h.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.requestTimeoutMs));
  // Keeps curl from using signals for timeouts, which do not suit a program with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Lets WorkerLoop get from a finished easy handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  running_.push_back(std::move(t));
}

void CurlHttpClient::Finish(Transfer* raw, int curlCode) {
  auto it = std::find_if(running_.begin(), running_.end(), [raw](const auto& p) { return p.get() == raw; });
  if (it == running_.end()) return;
  std::unique_ptr<Transfer> t = std::move(*it);
  running_.erase(it);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  // An answer over the limit also ends with a curl error, but sending again would not make it
  // shorter, so it does not count as a transport failure.
  const bool transportFailed = curlCode != CURLE_OK && !t->tooLong;
  const bool busy = status == 502 || status == 503 || status == 504;
  if ((transportFailed || busy) && t->call.idempotent && t->attempt < options_.retries) {
    // The wait doubles with each attempt: with the defaults 100 ms, then 200 ms, so three attempts
    // in all before the last result is handed on.
    t->due = Clock::now() + std::chrono::milliseconds(options_.firstBackoffMs << t->attempt);
    ++t->attempt;
    if (t->call.retryUrl) t->call.url = t->call.retryUrl();
    t->Reset();
    waiting_.push_back(std::move(t));
    return;
  }
  Result<HttpAnswer> answer = HttpAnswer{status, std::move(t->answer)};
  if (t->tooLong)
    answer = Error{"the answer of " + t->call.method + " " + t->call.url + " is over " +
                   std::to_string(options_.maxAnswerBytes) + " bytes"};
  else if (curlCode != CURLE_OK)
    answer =
        Error{t->call.method + " " + t->call.url + " failed: " + curl_easy_strerror(static_cast<CURLcode>(curlCode))};
  // The transfer is released before the completion runs, so the callback may send again without
  // the old handle still being held.
  Done done = std::move(t->done);
  t.reset();
  done(std::move(answer));
}

void CurlHttpClient::WorkerLoop() {
  RealtimeDatabase::MarkWorkerThread();
  CURLM* multi = static_cast<CURLM*>(multi_);
  for (;;) {
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      // The queues are swapped out so that tasks and completions run without the mutex. They may
      // call Send or Defer, which would otherwise lock it a second time.
      incoming.swap(incoming_);
      tasks.swap(tasks_);
      stopping = stopping_;
    }
    // Tasks run before the stop check, so those taken in the same round as the stop are still
    // carried out.
    for (auto& task : tasks) task();
    if (stopping) break;
    for (auto& t : incoming) Start(std::move(t));
    const auto now = Clock::now();
    for (size_t i = 0; i < waiting_.size();) {
      if (waiting_[i]->due <= now) {
        auto t = std::move(waiting_[i]);
        waiting_.erase(waiting_.begin() + static_cast<long>(i));
        Start(std::move(t));
      } else {
        ++i;
      }
    }
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      Finish(t, message->data.result);
    }
    // Taken after the answers, so a retry put off just now is started on time.
    auto firstDue = Clock::now() + std::chrono::milliseconds(200);
    for (const auto& t : waiting_) firstDue = std::min(firstDue, t->due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(firstDue - Clock::now()).count();
    // The poll ends on network activity, on a wakeup from Send, Defer or the destructor, or when
    // the next retry is due, after 200 ms at the latest.
    curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::clamp<long>(wait, 0, 200)), nullptr);
  }
  // Closing: whatever is still under way fails, each once.
  std::vector<std::unique_ptr<Transfer>> left;
  // A handle must leave the multi handle before it is cleaned up. Everything is gathered into one
  // local list first, so the completions below run with no lock held.
  for (auto& t : running_) {
    curl_multi_remove_handle(multi, t->easy);
    left.push_back(std::move(t));
  }
  running_.clear();
  for (auto& t : waiting_) left.push_back(std::move(t));
  waiting_.clear();
  {
    std::lock_guard lock(mutex_);
    for (auto& t : incoming_) left.push_back(std::move(t));
    incoming_.clear();
  }
  for (auto& t : left) {
    Done done = std::move(t->done);
    t.reset();
    done(Error{"the game server connection was closed"});
  }
}

}  // namespace doodle::store::server
