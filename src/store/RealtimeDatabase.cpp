/*
 * Holds the parts of the online database that do not depend on a backend: guarded completions, a
 * query joined with a second collection, release from a suitable thread, and checked paths.
 * QueryJoined is built from the backend's Query and Get and reports through Complete, which stops
 * exceptions from a caller's callback. DatabasePath admits only valid segments, so its text form
 * can be split at '/' without ambiguity.
 */
#include "store/RealtimeDatabase.h"

#include <exception>
#include <mutex>
#include <thread>

#include "engine/Log.h"

namespace doodle::store {

namespace {
// One flag per thread, not per database: it stays false until MarkWorkerThread runs on that
// thread, and is not cleared here.
thread_local bool tIsWorkerThread = false;
}  // namespace

void RealtimeDatabase::MarkWorkerThread() { tIsWorkerThread = true; }
bool RealtimeDatabase::OnWorkerThread() { return tIsWorkerThread; }

void RealtimeDatabase::Defer(std::function<void()> action) {
  // The wrapper owns the action and goes through Complete, so a throwing action is logged instead
  // of escaping into whatever runs the queue.
  deferred_.Post([action = std::move(action)] { Complete("deferred", action); });
}

void RealtimeDatabase::IncrementOnce(const DatabasePath& path, const std::string&, int64_t delta, int64_t writesAtLeast,
                                     std::vector<ConditionalWrite> writes, CountCallback done) {
  Increment(path, delta, writesAtLeast, std::move(writes), std::move(done));
}

// An exception leaving a thread's function would end the process, so both catches log and swallow
// it. `what` only names the kind of completion in the log.
void RealtimeDatabase::Complete(const char* what, const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("online store: a ") + what + " completion threw: " + e.what());
  } catch (...) {
    engine::Log::Error(std::string("online store: a ") + what + " completion threw");
  }
}

// Runs the query, then one Get per child under `joined`, and calls `done` once when all have
// answered. With three children `waiting` goes 3, 2, 1, 0, and the answer that reaches 0 reports.
// Answers may come in any order, since each fills the row of its own index.
void RealtimeDatabase::QueryJoined(const DatabasePath& collection, const DatabaseQuery& query,
                                   const DatabasePath& joined, JoinedCallback done) {
  struct Gather {
    std::mutex lock;
    std::vector<JoinedChild> rows;
    size_t waiting = 0;
    std::optional<Error> failed;
    JoinedCallback done;
  };
  Query(collection, query, [this, joined, done = std::move(done)](Result<std::vector<DatabaseChild>> children) {
    if (!children) return Complete("query", [&] { done(children.error()); });
    // Without children no Get would run and nothing would count down, so `done` has to be called
    // here.
    if (children->empty()) return Complete("query", [&] { done(std::vector<JoinedChild>{}); });
    auto gather = std::make_shared<Gather>();
    gather->done = done;
    gather->waiting = children->size();
    std::vector<Result<DatabasePath>> paths;
    for (auto& child : *children) {
      // The path is built before the child is moved into its row, as it needs the key. Rows are
      // complete before the first Get, so the vector cannot grow while answers write into it.
      paths.push_back(joined.Child(child.key));
      gather->rows.push_back({std::move(child), std::nullopt});
    }
    for (size_t i = 0; i < paths.size(); ++i) {
      auto finish = [gather, i](Result<std::optional<std::string>> record) {
        bool last = false;
        {
          std::lock_guard hold(gather->lock);
          // A failure does not end the wait: the others are still counted, and of several errors
          // the last one stored is reported.
          if (!record)
            gather->failed = record.error();
          else
            gather->rows[i].joined = std::move(*record);
          last = --gather->waiting == 0;
        }
        // The lock is already released, so `done` does not run under it. Only the last answer gets
        // past here, and the others no longer touch the rows.
        if (!last) return;
        if (gather->failed) return Complete("query", [&] { gather->done(*gather->failed); });
        Complete("query", [&] { gather->done(std::move(gather->rows)); });
      };
      // A child whose key is no valid segment has nothing to fetch; it counts as answered and
      // keeps its row with `joined` empty.
      if (!paths[i])
        finish(Result<std::optional<std::string>>(std::optional<std::string>{}));
      else
        Get(*paths[i], finish);
    }
  });
}

void RealtimeDatabase::Release(RealtimeDatabase* database) {
  // On other threads the delete is direct, so Release returns only after the destructor has
  // finished.
  if (!OnWorkerThread()) {
    delete database;
    return;
  }
  // The destructor joins the workers, this one included: it runs once this completion returns.
  std::thread([database] { delete database; }).detach();
}

// Plain ASCII ranges keep the locale out of it and refuse the bytes of non-ASCII UTF-8 characters.
bool DatabasePath::IsValidSegment(std::string_view segment) {
  if (segment.empty() || segment.size() > kMaxSegmentLength) return false;
  for (char c : segment) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Quotes at most the first 80 bytes, so an overlong segment still gives a short message.
static Error BadSegment(std::string_view segment) {
  std::string shown(segment.substr(0, 80));
  return Error{"path segment \"" + shown + "\" is not 1–64 letters, digits, '-' or '_'"};
}

// Splits at each '/' and checks every piece: "a/b" gives two segments, while "", "/a", "a//b" and
// "a/" fail on an empty one.
Result<DatabasePath> DatabasePath::Parse(std::string_view text) {
  DatabasePath path;
  size_t start = 0;
  while (true) {
    size_t slash = text.find('/', start);
    std::string_view segment = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (!IsValidSegment(segment)) return BadSegment(segment);
    path.segments_.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return path;
}

Result<DatabasePath> DatabasePath::Of(std::initializer_list<std::string_view> segments) {
  if (segments.size() == 0) return Error{"a path needs at least one segment"};
  DatabasePath path;
  for (std::string_view segment : segments) {
    if (!IsValidSegment(segment)) return BadSegment(segment);
    path.segments_.emplace_back(segment);
  }
  return path;
}

Result<DatabasePath> DatabasePath::Child(std::string_view segment) const {
  if (!IsValidSegment(segment)) return BadSegment(segment);
  // Extends a copy, so one parent path can serve for many children, as in QueryJoined.
  DatabasePath path = *this;
  path.segments_.emplace_back(segment);
  return path;
}

std::string DatabasePath::ToString() const {
  std::string text;
  for (const std::string& segment : segments_) {
    // Segments are never empty, so empty text means the first one and no leading '/' is written.
    if (!text.empty()) text += '/';
    text += segment;
  }
  return text;
}

}  // namespace doodle::store
