/*
 * Builds test data and a RemoteRepository over a named test backend, and lets tests write and read
 * database nodes without going through the repository. A harness makes the backend first; if that
 * has no database, the database and repository pointers stay null and the test must skip.
 * Otherwise tests and repository use the same database object, and the repository's like and
 * report callbacks append ids to lists in the harness.
 */
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/Charactor.h"
#include "engine/MainThreadQueue.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Png.h"
#include "store/Rate.h"
#include "store/RemoteRepository.h"
#include "store/online/OnlineBackends.h"

namespace doodle::store::testing {

// A well-formed online character with a side × side picture.
inline core::CharactorPtr MakeCharactor(std::string id = platform::NewGuid(), int side = 50) {
  auto c = std::make_shared<core::Charactor>();
  c->id = std::move(id);
  c->base64image = platform::EncodeBase64(platform::EncodePng(engine::Picture(side, side, {200, 10, 10, 255})));
  c->name = "Blob";
  c->maxHitPoint = c->hitPoint = 300;
  c->attackPoint = 50;
  c->hissatsuAttackPoint = 150;
  c->diffencePoint = 40;
  c->maxSpeedPoint = c->speedPoint = 60;
  c->hissatsuHatsudoRate = 10;
  c->hitRate = 80;
  c->dodgeRate = 20;
  c->hissatsuwazaName = "Zap";
  return c;
}

inline std::string RateJson(const Rate& rate) {
  platform::JsonWriter w;
  rate.WriteJson(w);
  return w.Take();
}

// The remote repository over a fresh backend, with the profile bookkeeping recorded.
struct RemoteHarness {
  explicit RemoteHarness(const std::string& backendName) : backend(MakeTestBackend(backendName)) {
    if (!backend->database) return;
    // The backend keeps ownership; the empty deleter gives a shared_ptr that frees nothing, so no
    // copy may be used after backend is gone.
    database = std::shared_ptr<RealtimeDatabase>(backend->database.get(), [](RealtimeDatabase*) {});
    repository = RemoteRepository::Create({database, mainThread, outboxStore,
                                           [this](const std::string& id) { liked.push_back(id); },
                                           [this](const std::string& id) { reported.push_back(id); }});
  }
  ~RemoteHarness() {
    // The repository goes first, while the database it uses still exists, and both go before the
    // lists its callbacks append to.
    repository.reset();
    backend.reset();
  }

  void Put(const core::Charactor& c) {
    Await<Status>([&](auto done) { database->Set(*DatabasePath::Of({"charactors", c.id}), c.ToJson(), done); });
  }
  void PutRate(const std::string& id, int32_t rate) {
    Await<Status>([&](auto done) {
      database->Set(*DatabasePath::Of({"rates", id}), RateJson(Rate(id, rate, 5)), done);
    });
  }
  // The outer star unwraps the Result, so the read itself must succeed; an absent node comes back
  // as an empty optional.
  std::optional<std::string> Read(std::string_view path) {
    return *Await<Result<std::optional<std::string>>>([&](auto done) { database->Get(P(path), done); }).value;
  }

  std::unique_ptr<TestBackend> backend;
  std::shared_ptr<RealtimeDatabase> database;
  std::shared_ptr<engine::MainThreadQueue> mainThread = std::make_shared<engine::MainThreadQueue>();
  std::shared_ptr<platform::MemoryPreferenceStore> outboxStore = std::make_shared<platform::MemoryPreferenceStore>();
  std::vector<std::string> liked, reported;
  std::shared_ptr<RemoteRepository> repository;
};

}  // namespace doodle::store::testing
