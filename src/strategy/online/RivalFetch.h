#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Result.h"

namespace doodle::strategy::online {

// Six rivals for a gauntlet battle from the online pool. The pool's random fetch may come back
// short, with repeats, with the player's own characters or with records no drawing could give;
// those are dropped and asked for again, and what the pool cannot supply in kRounds requests is
// filled with sample characters. A failed request, or no answer in kTimeoutSeconds, fails the
// whole fetch. Answers arrive on the store's threads and are handed to `post`, which runs them on
// the main thread (or drops them once the screen is gone).
class RivalFetch {
 public:
  static constexpr int kRivalCount = 6;
  static constexpr int kRounds = 5;
  static constexpr double kTimeoutSeconds = 15;

  using Charactors = std::vector<core::CharactorPtr>;
  using FetchRandom = std::function<void(int count, std::function<void(Result<Charactors>)>)>;
  using Post = std::function<void(std::function<void()>)>;

  struct Rivals {
    Charactors charactors;  // six, boss first
    int samples = 0;        // how many of them are sample characters
  };
  using Done = std::function<void(Result<Rivals>)>;

  RivalFetch(FetchRandom fetch, Post post);
  RivalFetch(const RivalFetch&) = delete;
  RivalFetch& operator=(const RivalFetch&) = delete;

  // Forgets any fetch on its way; its answer is dropped.
  void Start(std::set<std::string> excludedIds, int64_t nowTicks, Done done);
  // Ends a fetch that has waited too long; call every frame.
  void Update(int64_t nowTicks);
  void Cancel();
  bool IsRunning() const { return running_; }

  // What a rival record must be: drawable, with hit points and speed above zero, and a picture
  // that decodes (the record is initialised).
  static Status Check(core::Charactor& charactor);
  // A stand-in from the game's own samples. Sample ids are made afresh at every start, so a run
  // stored before a restart is told by name and picture (the online pool re-draws its pictures).
  static bool IsSample(const core::Charactor& charactor);

 private:
  void Ask(int count);
  void OnAnswer(uint64_t fetch, Result<Charactors> answer);
  void Finish(Result<Rivals> result);

  FetchRandom fetch_;
  Post post_;
  std::set<std::string> excluded_;
  // Name and picture of each one picked: the same drawing entered twice is one rival, not two.
  std::set<std::string> looks_;
  Charactors found_;
  Done done_;
  bool running_ = false;
  int rounds_ = 0;
  uint64_t serial_ = 0;
  int64_t startTicks_ = 0;
  // Answers reach this object only while it lives.
  std::shared_ptr<RivalFetch*> handle_ = std::make_shared<RivalFetch*>(this);
};

}  // namespace doodle::strategy::online
