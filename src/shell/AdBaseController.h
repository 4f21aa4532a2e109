#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "shell/AdService.h"
#include "shell/AdUnitIds.h"

namespace doodle::shell {

// What every advertising controller shares: the service, the unit identifiers and the queue that
// carries the service's completions and events to the main thread. Advertisements loaded by one
// scene's controller stay in process-wide state and can be shown by the next scene's.
class AdBaseController : public engine::Behaviour {
 public:
  // Installing (again) forgets every loaded advertisement and every pending completion.
  static void Install(std::shared_ptr<AdService> service, AdUnitIds unitIds);
  static void Uninstall();
  static bool Installed() { return service_ != nullptr; }
  static const AdUnitIds& UnitIds() { return unitIds_; }

  // Runs the completions that came back since the last frame; every controller's Update calls it.
  static size_t Pump() { return queue_->Drain(); }
  static size_t PendingEvents() { return queue_->Size(); }

  void Awake() override;
  void Update(float dt) override;

 protected:
  static AdService* Service() { return service_.get(); }
  // Hands work to the main thread. Work posted before a re-install is dropped.
  static void Post(std::function<void()> work);
  // Wraps a service callback so that it only posts.
  template <class... Args>
  static std::function<void(Args...)> OnMainThread(std::function<void(Args...)> work) {
    return [work = std::move(work)](Args... args) { Post([work, args...] { work(args...); }); };
  }
  static uint64_t Generation() { return generation_; }
  // Logs each of an advertisement's events under its name, then runs opened/closed if given.
  static void LogEvents(AdEvents& events, const std::string& name, std::function<void()> opened = {},
                        std::function<void()> closed = {});

  // One full-screen kind's held advertisement and its latest request. Every load, answer and
  // event is logged under the kind's name; the controller adds what its kind does on top.
  class FullScreenAd {
   public:
    // Extra work run on the main thread after the shared handling.
    struct Hooks {
      std::function<void()> loaded = {}, opened = {}, closed = {}, failedToOpen = {};
    };

    // `name` starts the log lines; `nullAdText` is the kind's own line for an answer with neither
    // an advertisement nor an error (the three kinds word it differently).
    FullScreenAd(std::string name, std::string nullAdText)
        : name_(std::move(name)), nullAdText_(std::move(nullAdText)) {}

    void Reset();
    bool Held() const { return ad_ != nullptr; }
    bool CanShow() const { return ad_ && ad_->CanShowAd(); }
    LoadedAd& Ad() const { return *ad_; }
    void Destroy();
    void LogResponseInfo() const;
    // The service's initialisation, then load() on the main thread.
    void Initialize(std::function<void()> load);
    bool Initialized() const { return initialized_; }
    // Requests a fresh advertisement; an answer to an older request is released unused.
    void Load(AdKind kind, const std::string& unitId, Hooks hooks);

   private:
    void Attach(LoadedAd& ad, const Hooks& hooks);

    std::string name_;
    std::string nullAdText_;
    std::shared_ptr<LoadedAd> ad_;
    uint64_t request_ = 0;
    bool initialized_ = false;
  };

  static inline bool _initialized = false;

 private:
  static inline std::shared_ptr<AdService> service_;
  static inline AdUnitIds unitIds_;
  static inline std::shared_ptr<engine::MainThreadQueue> queue_ = std::make_shared<engine::MainThreadQueue>();
  static inline uint64_t generation_ = 1;
};

}  // namespace doodle::shell
