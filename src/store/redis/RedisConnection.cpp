/*
 * Talks to one Redis server through hiredis and hands out replies as plain values. Connect opens
 * the context and sends AUTH and SELECT through Command; Pipeline is Send followed by Receive. A
 * transport failure sets broken_, after which Command, Send and Receive refuse until Connect is
 * called again. Redis answers in the order of the commands, so what Send wrote must be read by
 * Receive before anything else uses the connection.
 */
#include "store/redis/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace doodle::store::redis {

namespace {

// Calls itself for each array element, so nested arrays are copied whole. Text is taken by length,
// not up to a zero byte, because Redis strings may contain one.
RedisReply Copy(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_NIL: out.type = RedisReply::Type::Nil; break;
    case REDIS_REPLY_STRING:
      out.type = RedisReply::Type::String;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_INTEGER:
      out.type = RedisReply::Type::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.type = RedisReply::Type::Array;
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(Copy(r->element[i]));
      break;
    case REDIS_REPLY_STATUS:
      out.type = RedisReply::Type::Status;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.type = RedisReply::Type::Error;
      out.text.assign(r->str, r->len);
      break;
    default: out.type = RedisReply::Type::Other; break;
  }
  return out;
}

// The rest is turned from milliseconds into microseconds: 2500 gives 2 seconds and 500 * 1000 =
// 500000 microseconds.
timeval Millis(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

// The pointers lead into `args`, which must stay alive and unchanged until hiredis has taken the
// command.
void ArgvOf(const std::vector<std::string>& args, std::vector<const char*>& argv, std::vector<size_t>& lengths) {
  argv.clear();
  lengths.clear();
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
}

// Two arguments are the least that let Send read the script at index 1. The match is exact, so a
// lower-case \"eval\" is sent whole.
bool IsScript(const std::vector<std::string>& args) {
  return args.size() >= 2 && (args[0] == "EVAL" || args[0] == "EVAL_RO");
}

// "2 s", "0.5 s": how long the connection waited, in the words a player or an operator reads.
std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

}  // namespace

RedisConnection::~RedisConnection() { Disconnect(); }

std::string RedisConnection::Name() const { return "redis at " + options_.host + ":" + std::to_string(options_.port); }

// Must run while the context still exists, as the detail comes from it. Comparing errstr as well
// recognises a timeout even when errno has changed since the failed read.
Error RedisConnection::TransportError(const char* what) {
  broken_ = true;
  // A read timeout reaches hiredis as EAGAIN, which would read "Resource temporarily unavailable".
  if (context_ && context_->err == REDIS_ERR_IO &&
      (errno == EAGAIN || errno == EWOULDBLOCK || std::strcmp(context_->errstr, std::strerror(EAGAIN)) == 0))
    return Error{Name() + ": " + what + ": no answer from Redis within " + Seconds(options_.commandTimeoutMs)};
  std::string detail = context_ && context_->errstr[0] ? context_->errstr : "connection lost";
  return Error{Name() + ": " + what + ": " + detail};
}

Status RedisConnection::Connect() {
  Disconnect();
  if (options_.host.empty()) return Error{"no redis host is set (online.redis.host or DOODLE_REDIS_HOST)"};
  context_ = redisConnectWithTimeout(options_.host.c_str(), options_.port, Millis(options_.connectTimeoutMs));
  if (!context_) return Error{Name() + ": out of memory"};
  if (context_->err) {
    // The message is built before Disconnect, which frees the context that errstr belongs to.
    Error e{Name() + ": cannot connect: " + context_->errstr};
    Disconnect();
    return e;
  }
  redisSetTimeout(context_, Millis(options_.commandTimeoutMs));
  broken_ = false;
  auto setup = [&](std::vector<std::string> args, const char* what) -> Status {
    // Two failures end here: no reply at all, and a reply in which the server refuses, as with a
    // wrong password.
    auto reply = Command(args);
    if (!reply) return reply.error();
    if (reply->type == RedisReply::Type::Error) return Error{Name() + ": " + what + " refused: " + reply->text};
    return {};
  };
  Status s;
  // AUTH goes first because a server that asks for a password refuses SELECT until then. Database
  // 0 needs no SELECT, since a new connection starts there.
  if (!options_.password.empty())
    s = options_.user.empty() ? setup({"AUTH", options_.password}, "AUTH")
                              : setup({"AUTH", options_.user, options_.password}, "AUTH");
  if (s && options_.database != 0) s = setup({"SELECT", std::to_string(options_.database)}, "SELECT");
  if (!s) {
    Disconnect();
    return s;
  }
  return {};
}

void RedisConnection::Disconnect() {
  if (context_) redisFree(context_);
  context_ = nullptr;
  broken_ = false;
  // The next server may not hold the same scripts, so they are loaded anew after a reconnect.
  digests_.clear();
}

// Returns a reference into the map. Adding to a std::map does not move its entries, so the
// pointers Send collects stay good while further scripts load; clearing digests_ ends them.
const std::string& RedisConnection::Digest(const std::string& script) {
  static const std::string none;
  if (auto it = digests_.find(script); it != digests_.end()) return it->second;
  auto loaded = Command({"SCRIPT", "LOAD", script});
  if (!loaded || loaded->type != RedisReply::Type::String) return none;
  return digests_.emplace(script, std::move(loaded->text)).first->second;
}

// `args` must not be empty, as its first entry names the command in an error. A refusal by the
// server comes back as a successful Result of type Error, so callers check the type too.
Result<RedisReply> RedisConnection::Command(const std::vector<std::string>& args) {
  if (!context_ || broken_) return Error{Name() + ": not connected"};
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  ArgvOf(args, argv, lengths);
  auto* reply =
      static_cast<redisReply*>(redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  if (!reply) return TransportError(args[0].c_str());
  RedisReply out = Copy(reply);
  freeReplyObject(reply);
  return out;
}

Result<std::vector<RedisReply>> RedisConnection::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (auto s = Send(commands); !s) return s.error();
  return Receive(commands.size());
}

Status RedisConnection::Send(const std::vector<std::vector<std::string>>& commands) {
  if (!context_ || broken_) return Error{Name() + ": not connected"};
  // Inside MULTI a missing script would fail the whole transaction: those go whole.
  bool byDigest = true;
  // One bare MULTI anywhere turns digests off for the whole batch, including scripts placed before
  // it.
  for (const auto& args : commands) byDigest = byDigest && !(args.size() == 1 && args[0] == "MULTI");
  // Loaded before anything of the batch is written, so no reply comes between the batch's own.
  std::vector<const std::string*> digests(commands.size(), nullptr);
  for (size_t i = 0; byDigest && i < commands.size(); ++i) {
    if (!IsScript(commands[i])) continue;
    if (const std::string& digest = Digest(commands[i][1]); !digest.empty()) digests[i] = &digest;
    // An empty digest has two causes, and broken_ tells them apart: a refused load falls back to
    // sending the full script, a lost connection ends the batch.
    if (broken_) return TransportError("SCRIPT LOAD");
  }
  static const std::string kEvalSha = "EVALSHA", kEvalShaRo = "EVALSHA_RO";
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto& args = commands[i];
    ArgvOf(args, argv, lengths);
    // Just the first two entries are swapped: EVAL, script, 1, key goes out as EVALSHA, digest, 1,
    // key.
    if (digests[i]) {
      const std::string& name = args[0] == "EVAL" ? kEvalSha : kEvalShaRo;
      argv[0] = name.data();
      lengths[0] = name.size();
      argv[1] = digests[i]->data();
      lengths[1] = digests[i]->size();
    }
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK)
      return TransportError("pipeline");
  }
  // One call may write only part of the buffer; hiredis sets `done` once it is empty.
  int done = 0;
  while (!done)
    if (redisBufferWrite(context_, &done) != REDIS_OK) return TransportError("pipeline");
  return {};
}

// `count` must match the commands sent. Too few leaves replies that the next command would take
// for its own; too many waits until the timeout and breaks the connection.
Result<std::vector<RedisReply>> RedisConnection::Receive(size_t count) {
  if (!context_ || broken_) return Error{Name() + ": not connected"};
  std::vector<RedisReply> replies;
  replies.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) return TransportError("pipeline");
    replies.push_back(Copy(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
    // The server forgot its scripts (a restart behind a proxy, SCRIPT FLUSH): load them again.
    if (replies.back().type == RedisReply::Type::Error && replies.back().text.starts_with("NOSCRIPT")) digests_.clear();
  }
  return replies;
}

}  // namespace doodle::store::redis
