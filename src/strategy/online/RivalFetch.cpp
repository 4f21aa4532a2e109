/*
 * Gathers the rivals by asking the random fetch in rounds until enough usable characters are in.
 * Start resets the state and calls Ask; an answer returns through OnAnswer, which filters it and
 * either asks for the number still missing or tops up with samples. Success, a failed answer and
 * the time limit in Update end alike in Finish, which hands the result to the callback. serial_
 * ties an answer to the fetch that asked for it.
 */
#include "strategy/online/RivalFetch.h"

#include <algorithm>

#include "core/Const.h"
#include "core/RecordValidator.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "store/EternalScoutedCharactor.h"

namespace doodle::strategy::online {
namespace {

Error Bad(const core::Charactor& c, const char* field, int32_t value) {
  return Error{"character \"" + c.id + "\" has " + field + " " + std::to_string(value) + ", a rival needs at least 1"};
}

}  // namespace

RivalFetch::RivalFetch(FetchRandom fetch, Post post) : fetch_(std::move(fetch)), post_(std::move(post)) {}

// Init runs last, so a record with bad numbers is turned away before its picture is decoded. It
// changes the character, which is why the reference is not const.
Status RivalFetch::Check(core::Charactor& c) {
  if (Status valid = core::RecordValidator::Check(c); !valid) return valid;
  if (c.maxHitPoint <= 0) return Bad(c, "maxHitPoint", c.maxHitPoint);
  if (c.maxSpeedPoint <= 0) return Bad(c, "maxSpeedPoint", c.maxSpeedPoint);
  if (Status decoded = c.Init(); !decoded) return Error{"character \"" + c.id + "\": " + decoded.message()};
  return {};
}

void RivalFetch::Start(std::set<std::string> excludedIds, int64_t nowTicks, Done done) {
  // Comes before the new state is stored: Cancel clears done_ and raises serial_, so an earlier
  // answer no longer matches.
  Cancel();
  excluded_ = std::move(excludedIds);
  looks_.clear();
  found_.clear();
  done_ = std::move(done);
  running_ = true;
  rounds_ = 0;
  // Set once for the whole fetch, so the time limit covers the rounds together and not one
  // request.
  startTicks_ = nowTicks;
  Ask(kRivalCount);
}

void RivalFetch::Cancel() {
  running_ = false;
  ++serial_;  // a late answer of the fetch before is dropped
  done_ = nullptr;
}

void RivalFetch::Update(int64_t nowTicks) {
  if (!running_) return;
  const double waited = static_cast<double>(nowTicks - startTicks_) / engine::kTicksPerSecond;
  if (waited <= kTimeoutSeconds) return;
  engine::Log::Warning("gauntlet: no rivals from the online store in " + std::to_string(int(kTimeoutSeconds)) + " s");
  Finish(Error{"the online store did not answer in time"});
}

void RivalFetch::Ask(int count) {
  ++rounds_;
  const uint64_t fetch = serial_;
  if (!fetch_) {
    OnAnswer(fetch, Error{"no online store"});
    return;
  }
  std::weak_ptr<RivalFetch*> handle = handle_;
  // Copied, because the answer callback may outlive this object and so must not read its members.
  Post post = post_;
  fetch_(count, [handle, post, fetch](Result<Charactors> answer) {
    // Any thread: only the main thread touches the fetch.
    auto deliver = [handle, fetch, answer = std::move(answer)]() mutable {
      if (auto self = handle.lock()) (*self)->OnAnswer(fetch, std::move(answer));
    };
    if (post)
      post(std::move(deliver));
    else
      deliver();
  });
}

void RivalFetch::OnAnswer(uint64_t fetch, Result<Charactors> answer) {
  if (!running_ || fetch != serial_) return;
  if (!answer) {
    engine::Log::Warning("gauntlet: the rival fetch failed: " + answer.message());
    Finish(Error{answer.message()});
    return;
  }
  for (auto& c : *answer) {
    if (static_cast<int>(found_.size()) >= kRivalCount) break;
    if (!c) continue;
    if (excluded_.contains(c->id)) continue;  // the player's own, or one already picked
    // The line break keeps name and picture apart: without it "ab" with "c" and "a" with "bc"
    // would give the same key.
    if (looks_.contains(c->name + '\n' + c->base64image)) continue;
    if (Status s = Check(*c); !s) {
      engine::Log::Warning("gauntlet: a fetched rival is dropped: " + s.message());
      continue;
    }
    excluded_.insert(c->id);
    looks_.insert(c->name + '\n' + c->base64image);
    found_.push_back(std::move(c));
  }
  // With 4 usable after the first answer, the next round asks for 2. Ask counts the rounds, so the
  // answer to the fifth goes on to the samples, whatever is missing.
  const int missing = kRivalCount - static_cast<int>(found_.size());
  if (missing > 0 && rounds_ < kRounds) {
    Ask(missing);
    return;
  }
  Rivals rivals{std::move(found_), 0};
  for (int kind = 1; static_cast<int>(rivals.charactors.size()) < kRivalCount && kind < core::Const::SampleCharaCount;
       ++kind) {
    core::CharactorPtr sample = store::CopyCharactor(core::Const::GetSampleChara(kind));
    if (excluded_.contains(sample->id)) continue;
    rivals.charactors.push_back(std::move(sample));
    ++rivals.samples;
  }
  if (rivals.samples > 0)
    engine::Log::Warning("gauntlet: the online store gave " + std::to_string(kRivalCount - rivals.samples) +
                         " usable rivals; " + std::to_string(rivals.samples) + " sample characters stand in");
  Finish(std::move(rivals));
}

bool RivalFetch::IsSample(const core::Charactor& charactor) {
  const auto& samples = core::Const::GetSampleCharas();
  return std::any_of(samples.begin(), samples.end(), [&](const core::CharactorPtr& s) {
    return s->id == charactor.id || (s->name == charactor.name && s->base64image == charactor.base64image);
  });
}

void RivalFetch::Finish(Result<Rivals> result) {
  // done_ is taken out first because Cancel clears it. By the time the callback runs, running_ is
  // false, so it may call Start again.
  Done done = std::move(done_);
  Cancel();
  if (done) done(std::move(result));
}

}  // namespace doodle::strategy::online
