#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/MainThreadQueue.h"
#include "engine/Node.h"

namespace doodle::roster {

// Enters one of the player's characters into the online pool for kEntryCoins. The coins are taken,
// the character marked entered and the profile saved only after both online writes have landed.
class BattleOnlineEntryManager : public engine::Behaviour {
 public:
  static constexpr int32_t kEntryCoins = 100;
  static constexpr int32_t kStartRate = 1500;
  static constexpr double kEntryTimeoutSeconds = 20;

  void Start() override;
  void Update(float dt) override;

  // The entry button: checks everything again, then sends both writes.
  void Entry();
  bool CanEnter() const;
  bool IsEntering() const { return entering_; }

  engine::NodeRef backButton, charaSelectBox, entryButton, coinCountText, statusText, earnCoinsHint;

 private:
  void Refresh();
  void Draw();
  void Choose();
  void OnWritten(uint64_t entry, Status written);
  void Finish();
  void Fail(std::string message);

  std::shared_ptr<engine::MainThreadQueue> callbacks_ = std::make_shared<engine::MainThreadQueue>();
  std::set<std::string> entered_;
  bool entering_ = false;
  uint64_t entry_ = 0;
  int writesDone_ = 0;
  std::string failure_;
  int64_t entryStartTicks_ = 0;
  core::CharactorPtr enteringCharactor_;
};

}  // namespace doodle::roster
