/*
 * Translates database paths and operations into the game server's /v1 HTTP routes, and its answers
 * back into the results the callbacks expect. Reads go out unsigned through Request; writes go
 * through SendSigned, which registers the device first when needed. Each operation maps the path
 * to a target, sends it, and turns a transport error or an unexpected status into an Error. Paths
 * and queries with no matching route end in Fail without a request. Base URLs take turns, for
 * first attempts and retries alike.
 */
#include "store/server/ServerRealtimeDatabase.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/Json.h"
#include "store/RemoteTreeLayout.h"

namespace doodle::store::server {

namespace {

// Follows the record limit: room for about 128 records of the largest size in one list answer.
constexpr size_t kMaxAnswerBytes = RemoteTreeLayout::kMaxRecordBytes * 128;

Error Unsupported(std::string_view what, const DatabasePath& path) {
  return Error{std::string(what) + " " + path.ToString() + " is not available through the game server"};
}

// The server's own error text when it gave one.
Error Refused(const HttpAnswer& answer, std::string_view what) {
  std::string reason;
  // The body is optional help: if it is over 64 KiB, not JSON or has no "error" text, the message
  // carries just the status, as in "registering this device was refused (503)".
  if (auto doc = platform::JsonDocument::Parse(answer.body, 64 * 1024))
    if (auto text = doc->Root().StringAt("error")) reason = *text;
  return Error{std::string(what) + " was refused (" + std::to_string(answer.status) + ")" +
               (reason.empty() ? "" : ": " + reason)};
}

// Whole numbers below 1e15 are written as integers, so 1500.0 becomes "1500". Others get 17
// significant digits, enough to read back the same double: 0.1 becomes "0.10000000000000001".
std::string Number(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<int64_t>(value));
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Escape(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Going through unsigned char keeps bytes above 127 valid for isalnum and for the digit lookup.
  // UTF-8 text is escaped byte by byte, so "é" becomes "%C3%A9" and a space "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    }
  }
  return out;
}

// An end value of 50 with the first 20 gives "?endValue=50&first=20", and no conditions give an
// empty string. Count leaves the limit out because it asks for the number of all matches.
std::string QueryString(const DatabaseQuery& q, bool withLimit) {
  std::vector<std::string> parts;
  if (q.startKey) parts.push_back("startKey=" + Escape(*q.startKey));
  if (q.endKey) parts.push_back("endKey=" + Escape(*q.endKey));
  if (q.startValue) parts.push_back("startValue=" + Number(*q.startValue));
  if (q.endValue) parts.push_back("endValue=" + Number(*q.endValue));
  if (withLimit && q.limit == DatabaseQuery::Limit::First) parts.push_back("first=" + std::to_string(q.limitCount));
  if (withLimit && q.limit == DatabaseQuery::Limit::Last) parts.push_back("last=" + std::to_string(q.limitCount));
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "?" : "&") + p;
  return out;
}

// The server's collection for a query, or empty when the game never asks it.
std::string CollectionTarget(const DatabasePath& collection, const DatabaseQuery& q) {
  // The order and the child must match as well as the path, because a route's address does not say
  // what it sorts by. A query in another order would otherwise get wrongly sorted results.
  const auto& s = collection.Segments();
  if (s.size() == 1 && s[0] == RemoteTreeLayout::kCharactors && q.order == DatabaseQuery::Order::ByKey)
    return "/v1/characters";
  if (s.size() == 1 && s[0] == RemoteTreeLayout::kRates && q.order == DatabaseQuery::Order::ByChild &&
      q.child == RemoteTreeLayout::kRateChild)
    return "/v1/rates";
  if (s.size() == 2 && s[0] == RemoteTreeLayout::kLeaderboards && q.order == DatabaseQuery::Order::ByChild &&
      q.child == RemoteTreeLayout::kScoreChild)
    return "/v1/leaderboards/" + s[1];
  return {};
}

Result<platform::JsonDocument> ParseAnswer(const HttpAnswer& answer) {
  return platform::JsonDocument::Parse(answer.body, kMaxAnswerBytes);
}

Result<int64_t> IntMember(const HttpAnswer& answer, std::string_view key) {
  auto doc = ParseAnswer(answer);
  if (!doc) return Error{"the game server's answer is not JSON: " + doc.message()};
  return doc->Root().Int64At(key);
}

}  // namespace

Result<std::unique_ptr<ServerRealtimeDatabase>> ServerRealtimeDatabase::Open(Options options,
                                                                             platform::PreferenceStore& keyStore) {
  // The URLs are checked before the key is touched, so a wrong setting does not create a device
  // key. A non-empty list is also what NextUrl's modulo depends on.
  if (options.urls.empty()) return Error{"no game server URL is set (online.server.url or DOODLE_SERVER_URL)"};
  for (const auto& url : options.urls)
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
      return Error{"the game server URL \"" + url.substr(0, 100) + "\" is not http:// or https://"};
  auto identity = DeviceIdentity::LoadOrCreate(keyStore);
  if (!identity) return identity.error();
  return std::make_unique<ServerRealtimeDatabase>(std::move(options), std::move(*identity));
}

// Members are initialised in the order of their declaration, so options_ has to be declared before
// http_, whose initialiser reads it.
ServerRealtimeDatabase::ServerRealtimeDatabase(Options options, DeviceIdentity identity)
    : options_(std::move(options)), identity_(std::move(identity)), http_([&] {
        auto http = options_.http;
        // Raises a smaller transport limit so that an answer ParseAnswer would accept is not cut
        // off during the download.
        http.maxAnswerBytes = std::max(http.maxAnswerBytes, kMaxAnswerBytes);
        return http;
      }()) {
  for (auto& url : options_.urls)
    while (!url.empty() && url.back() == '/') url.pop_back();
}

// Round robin over the servers: three URLs are used as 0, 1, 2, 0 and so on. The atomic counter
// matters because callers and the worker, through retryUrl, both take turns from it.
std::string ServerRealtimeDatabase::NextUrl() { return options_.urls[nextUrl_.fetch_add(1) % options_.urls.size()]; }

void ServerRealtimeDatabase::Request(std::string method, std::string target, std::string body, bool sign,
                                     std::function<void(Result<HttpAnswer>)> done) {
  if (sign) return SendSigned(std::move(method), std::move(target), std::move(body), std::move(done));
  // The retry function asks for a URL only when the retry happens, so it takes the next turn at
  // that moment.
  HttpCall call{
      std::move(method), NextUrl() + target, std::move(body), {}, true, [this, target] { return NextUrl() + target; }};
  http_.Send(std::move(call), std::move(done));
}

void ServerRealtimeDatabase::Register(std::function<void(Status)> done) {
  platform::JsonWriter w;
  w.StartObject().Key("publicKey").String(identity_.PublicKeyBase64()).EndObject();
  // Sent unsigned, since the server learns from this request which public key belongs to the
  // device. registered_ is set only on a 200, so after a failure the next write tries to register
  // again. Writes begun before the first success each send their own registration.
  Request("POST", "/v1/devices", w.Take(), false, [this, done](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    if (answer->status != 200) return done(Refused(*answer, "registering this device"));
    registered_ = true;
    done(Status{});
  });
}

// An unregistered device takes a detour: the whole request is kept in the callback, and this
// method is called again after a successful registration. By then registered_ is true, so the
// second call goes straight to sending. If registration fails, the write is not sent and its
// callback gets that error.
void ServerRealtimeDatabase::SendSigned(std::string method, std::string target, std::string body,
                                        std::function<void(Result<HttpAnswer>)> done) {
  if (!registered_) {
    return Register([this, method = std::move(method), target = std::move(target), body = std::move(body),
                     done = std::move(done)](Status registered) mutable {
      if (!registered) return done(registered.error());
      SendSigned(std::move(method), std::move(target), std::move(body), std::move(done));
    });
  }
  HttpCall call;
  call.method = method;
  call.url = NextUrl() + target;
  call.retryUrl = [this, target] { return NextUrl() + target; };
  call.body = body;
  // Every write is safe to repeat: ownership, likes, reports and duels are settled by the server.
  call.idempotent = true;
  // Runs when an attempt starts, which may be long after the write was asked for, so the timestamp
  // is that of the attempt. The signature covers the target without the base URL and so fits
  // whichever server the retry goes to. The captured body must be the same bytes as call.body, or
  // the hash would not match.
  call.headers = [this, method, target, body] {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::string nonce = RequestSigning::NewNonce();
    return std::vector<std::string>{
        "X-Device-Id: " + identity_.DeviceId(), "X-Timestamp: " + std::to_string(now), "X-Nonce: " + nonce,
        "X-Signature: " + RequestSigning::Sign(identity_.SecretKey(), method, target, now, nonce, body)};
  };
  http_.Send(std::move(call), std::move(done));
}

// Gives the stored JSON as text, or an empty optional when there is no value. Characters, rates
// and board entries are passed on as the server sent them; the like count is taken out of its JSON
// object.
void ServerRealtimeDatabase::Get(const DatabasePath& path, ValueCallback done) {
  const auto& s = path.Segments();
  std::string target;
  bool likeCount = false;
  if (s.size() == 2 && s[0] == RemoteTreeLayout::kCharactors) {
    target = "/v1/characters/" + s[1];
  } else if (s.size() == 2 && s[0] == RemoteTreeLayout::kRates) {
    target = "/v1/rates/" + s[1];
  } else if (s.size() == 3 && s[0] == RemoteTreeLayout::kUserRatings && s[2] == RemoteTreeLayout::kLikeCount) {
    target = "/v1/characters/" + s[1] + "/likes";
    likeCount = true;
  } else if (s.size() == 3 && s[0] == RemoteTreeLayout::kLeaderboards) {
    target = "/v1/leaderboards/" + s[1] + "/" + s[2];
  } else {
    // The error is built now and captured by value, because path is a reference that may be gone
    // when the callback runs.
    return Fail([done, e = Unsupported("reading", path)] { done(e); });
  }
  Request("GET", target, "", false, [done, likeCount, target](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    // A missing record is a normal result of a read, not an error.
    if (answer->status == 404) return done(std::optional<std::string>{});
    if (answer->status != 200) return done(Refused(*answer, "GET " + target));
    if (!likeCount) return done(std::optional<std::string>(std::move(answer->body)));
    auto count = IntMember(*answer, "likeCount");
    if (!count) return done(count.error());
    // A count of zero is given as no value, like a counter that was not written yet, while
    // {"likeCount":3} becomes the text "3".
    if (*count == 0) return done(std::optional<std::string>{});
    done(std::optional<std::string>(std::to_string(*count)));
  });
}

void ServerRealtimeDatabase::Set(const DatabasePath& path, std::string json, DoneCallback done) {
  const auto& s = path.Segments();
  std::string method = "PUT", target;
  if (s.size() == 2 && s[0] == RemoteTreeLayout::kCharactors) {
    target = "/v1/characters/" + s[1];
  } else if (s.size() == 2 && s[0] == RemoteTreeLayout::kRates) {
    target = "/v1/rates/" + s[1];
  } else if (s.size() == 2 && s[0] == "duels") {
    method = "POST";
    target = "/v1/duels";
  } else {
    return Fail([done, e = Unsupported("writing", path)] { done(e); });
  }
  SendSigned(method, target, std::move(json), [done, target](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    // Only 200 counts as success; even another 2xx status is reported as refused.
    if (answer->status != 200) return done(Refused(*answer, "writing " + target));
    done(Status{});
  });
}

void ServerRealtimeDatabase::Remove(const DatabasePath& path, DoneCallback done) {
  const auto& s = path.Segments();
  // A character and its rate go together on the server.
  if (s.size() != 2 || (s[0] != RemoteTreeLayout::kCharactors && s[0] != RemoteTreeLayout::kRates))
    return Fail([done, e = Unsupported("removing", path)] { done(e); });
  // A path to either record leads to the same request, which names just the character's key.
  SendSigned("DELETE", "/v1/characters/" + s[1], "", [done](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    if (answer->status != 200) return done(Refused(*answer, "removing a character"));
    done(Status{});
  });
}

void ServerRealtimeDatabase::SetMany(std::vector<std::pair<DatabasePath, std::string>>, DoneCallback done) {
  // The whole batch is turned down before anything is sent, so no part of it is written.
  Fail([done] { done(Error{"bulk writes are not available through the game server"}); });
}

void ServerRealtimeDatabase::Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) {
  std::string target = CollectionTarget(collection, query);
  // A query without a limit is refused instead of asking for a whole collection.
  if (target.empty() || query.limit == DatabaseQuery::Limit::None)
    return Fail([done, e = Unsupported("this query of", collection)] { done(e); });
  target += QueryString(query, true);
  Request("GET", target, "", false, [done, target](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    if (answer->status != 200) return done(Refused(*answer, "GET " + target));
    auto doc = ParseAnswer(*answer);
    if (!doc) return done(Error{"the game server's answer is not JSON: " + doc.message()});
    // The expected form is {"children":[{"key":...,"value":...}]}. An empty array is a valid,
    // empty result, but a missing one is an error.
    auto list = doc->Root().Find("children");
    if (!list || !list->IsArray()) return done(Error{"the game server's answer has no children"});
    std::vector<DatabaseChild> children;
    for (size_t i = 0; i < list->Size(); ++i) {
      auto child = (*list)[i];
      auto key = child.StringAt("key");
      auto value = child.Find("value");
      // One malformed child fails the whole query, so the caller does not mistake a partial list
      // for a full one.
      if (!key || !value) return done(Error{"a child in the game server's answer has no key or value"});
      // The value is turned back into JSON text, the same form in which Get delivers a record. The
      // children keep the server's order.
      children.push_back({std::move(*key), value->Serialize()});
    }
    done(std::move(children));
  });
}

void ServerRealtimeDatabase::Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) {
  std::string target = CollectionTarget(collection, query);
  // The characters collection can be listed but has no counting route here; rates and leaderboards
  // have one.
  if (target.empty() || target == "/v1/characters")
    return Fail([done, e = Unsupported("counting", collection)] { done(e); });
  // A lower bound of 1500 on a board ends in "/count?startValue=1500". The query's own limit is
  // ignored.
  target += "/count" + QueryString(query, false);
  Request("GET", target, "", false, [done, target](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    if (answer->status != 200) return done(Refused(*answer, "GET " + target));
    done(IntMember(*answer, "count"));
  });
}

// Reads the entry, lets update propose a new value and writes that with a signed PUT. update runs
// once: there is no comparison with the value read and no loop that starts over after a change in
// between.
void ServerRealtimeDatabase::RunTransaction(const DatabasePath& path, TransactionUpdate update,
                                            TransactionCallback done) {
  const auto& s = path.Segments();
  // The only read-modify-write the game sends is a board entry; the server keeps the best itself.
  if (s.size() != 3 || s[0] != RemoteTreeLayout::kLeaderboards)
    return Fail([done, e = Unsupported("a transaction on", path)] { done(e); });
  const std::string target = "/v1/leaderboards/" + s[1] + "/" + s[2];
  Get(path, [this, target, update = std::move(update), done](Result<std::optional<std::string>> current) {
    if (!current) return done(current.error());
    std::optional<std::string> proposed;
    // update is the caller's code and runs in a completion on the worker thread, where an
    // exception that got out would end the program. It becomes an ordinary error instead.
    try {
      proposed = update(*current);
    } catch (const std::exception& e) {
      return done(Error{std::string("the board update failed: ") + e.what()});
    }
    // No proposal means update chose to leave the entry alone: nothing is sent, and the outcome
    // carries false with the value that was read.
    if (!proposed) return done(TransactionOutcome{false, *current});
    SendSigned("PUT", target, *proposed, [done, target](Result<HttpAnswer> answer) {
      if (!answer) return done(answer.error());
      if (answer->status != 200) return done(Refused(*answer, "writing " + target));
      // The outcome carries the server's answer, not the proposed text, because the entry it kept
      // may be a different one.
      done(TransactionOutcome{true, std::move(answer->body)});
    });
  });
}

// The unnamed parameters, a number and the conditional writes, have no effect here. For a like, a
// POST to "/v1/characters/<key>/like" answered with {"likeCount":7} gives the callback 7.
void ServerRealtimeDatabase::Increment(const DatabasePath& path, int64_t delta, int64_t, std::vector<ConditionalWrite>,
                                       CountCallback done) {
  const auto& s = path.Segments();
  std::string target, member;
  if (s.size() == 3 && s[0] == RemoteTreeLayout::kUserRatings && s[2] == RemoteTreeLayout::kLikeCount) {
    target = "/v1/characters/" + s[1] + "/like";
    member = "likeCount";
  } else if (s.size() == 3 && s[0] == RemoteTreeLayout::kReport && s[2] == RemoteTreeLayout::kReportCount) {
    target = "/v1/characters/" + s[1] + "/report";
    member = "reportCount";
  }
  // The server counts one like or report per device and runs the report rule itself.
  if (target.empty() || delta != 1) return Fail([done, e = Unsupported("this increment of", path)] { done(e); });
  SendSigned("POST", target, "{}", [done, target, member](Result<HttpAnswer> answer) {
    if (!answer) return done(answer.error());
    if (answer->status != 200) return done(Refused(*answer, "POST " + target));
    done(IntMember(*answer, member));
  });
}

}  // namespace doodle::store::server
