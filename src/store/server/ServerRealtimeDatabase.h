#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PreferenceStore.h"
#include "store/RealtimeDatabase.h"
#include "store/server/CurlHttpClient.h"
#include "store/server/DeviceIdentity.h"

namespace doodle::store::server {

// The online store for players who do not know each other: the tree calls of the remote half are
// sent to doodle-brawl-server as its HTTP/JSON requests, writes signed with this device's key. Only
// what the game does is available: its reads, its own characters, likes, reports, duels and board
// entries; the server decides ownership, counts and ratings.
class ServerRealtimeDatabase final : public RealtimeDatabase {
 public:
  struct Options {
    // One or more servers, taken in turn.
    std::vector<std::string> urls;
    CurlHttpClient::Options http;
  };

  static Result<std::unique_ptr<ServerRealtimeDatabase>> Open(Options options, platform::PreferenceStore& keyStore);
  // With a key made elsewhere (tests: several devices in one process).
  ServerRealtimeDatabase(Options options, DeviceIdentity identity);

  std::string_view BackendName() const override { return "server"; }
  const DeviceIdentity& Identity() const { return identity_; }

  void Get(const DatabasePath& path, ValueCallback done) override;
  void Set(const DatabasePath& path, std::string json, DoneCallback done) override;
  void Remove(const DatabasePath& path, DoneCallback done) override;
  void SetMany(std::vector<std::pair<DatabasePath, std::string>> values, DoneCallback done) override;
  void Query(const DatabasePath& collection, const DatabaseQuery& query, ChildrenCallback done) override;
  void Count(const DatabasePath& collection, const DatabaseQuery& query, CountCallback done) override;
  void RunTransaction(const DatabasePath& path, TransactionUpdate update, TransactionCallback done) override;
  void Increment(const DatabasePath& path, int64_t delta, int64_t writesAtLeast, std::vector<ConditionalWrite> writes,
                 CountCallback done) override;

  // The raw request, for tools and tests: the answer's status and body.
  void Request(std::string method, std::string target, std::string body, bool sign,
               std::function<void(Result<HttpAnswer>)> done);

 private:
  std::string NextUrl();
  void SendSigned(std::string method, std::string target, std::string body,
                  std::function<void(Result<HttpAnswer>)> done);
  void Register(std::function<void(Status)> done);
  void Fail(std::function<void()> call) { http_.Defer(std::move(call)); }

  Options options_;
  DeviceIdentity identity_;
  std::atomic<bool> registered_{false};
  std::atomic<size_t> nextUrl_{0};
  CurlHttpClient http_;
};

}  // namespace doodle::store::server
