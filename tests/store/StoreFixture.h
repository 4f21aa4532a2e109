/*
 * Shared ground for the store tests: sample characters with real pictures, a log collector, and a
 * fixture that installs the repository over a fresh folder and an in-memory store. Tests that need
 * another store call Install again, which replaces both store_ and the one the repository uses.
 * The installed callback and the log sink point back into the fixture, so both are taken down
 * before it is gone.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Picture.h"
#include "platform/Base64.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Png.h"
#include "store/Repository.h"

namespace doodle::store::testing {

// A 50 × 50 picture whose pixels depend on the seed, as Base64 PNG text.
inline std::string PictureBase64(int seed) {
  // The casts wrap modulo 256: with seed 20, the red value at x = 49 is 245 + 20 = 265, stored as
  // 9.
  engine::Picture picture(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      picture.Set(
          x, y, {static_cast<uint8_t>(x * 5 + seed), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(seed * 7), 255});
  return platform::EncodeBase64(platform::EncodePng(picture));
}

inline core::CharactorPtr MakeCharactor(std::string id, std::string name = "らくがき") {
  auto c = std::make_shared<core::Charactor>();
  c->id = std::move(id);
  c->name = std::move(name);
  // The seed is the length of the id, read from c->id because the parameter has been moved from.
  // Ids of equal length, such as "a" and "b", therefore share one picture.
  c->base64image = PictureBase64(static_cast<int>(c->id.size()));
  c->birthDay = 638'000'000'000'000'000;
  c->maxHitPoint = c->hitPoint = 900;
  c->attackPoint = 120;
  c->hissatsuAttackPoint = 300;
  c->diffencePoint = 80;
  c->maxSpeedPoint = c->speedPoint = 40;
  c->hissatsuHatsudoRate = 10;
  c->hitRate = 90;
  c->dodgeRate = 5;
  c->hissatsuwazaColor = 0.25f;
  c->hissatsuwazaName = "ひっさつ";
  return c;
}

inline std::vector<std::string> Ids(const std::vector<core::CharactorPtr>& list) {
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c->id);
  return ids;
}

// Collects log lines for assertions and keeps the test output quiet.
class LogCapture {
 public:
  // The sink captures this, so a LogCapture must stay where it was built until its destructor
  // removes the sink. The text is copied because a string_view does not own it.
  LogCapture() {
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~LogCapture() { engine::Log::SetSink(nullptr); }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Searches the copy made by Lines without holding the lock itself; taking mutex_ here as well
  // would lock it twice on one thread.
  bool Contains(std::string_view part) {
    for (const auto& line : Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A fresh data folder and the repository installed over an in-memory store.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep test processes that run at the same time out of each
    // other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("doodle-store-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    Install(std::make_shared<platform::MemoryPreferenceStore>());
  }
  void TearDown() override {
    Repository::Uninstall();
    std::filesystem::remove_all(folder_);
  }

  // The repository gets its own reference to the store, so a store on disk closes only after
  // Repository::Uninstall and a reset of store_.
  void Install(std::shared_ptr<platform::PreferenceStore> store) {
    store_ = std::move(store);
    Repository::Install(
        {store_, clock_, folder_, [this](const core::CharactorPtr& c) { removedRemote_.push_back(c->id); }});
  }

  // Gives the raw text under a key, or "<absent>" if there is none. A failed read also gives
  // "<absent>", but marks the test as failed.
  std::string Stored(const char* key) {
    auto text = store_->Get(key);
    EXPECT_TRUE(text.ok());
    return text.ok() && *text ? **text : "<absent>";
  }

  // A missing "corrupt" folder counts as no copies. The paths are sorted because
  // directory_iterator promises no order.
  std::vector<std::filesystem::path> CorruptCopies() {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(folder_ / "corrupt")) return files;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "corrupt")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::filesystem::path folder_;
  std::shared_ptr<engine::TestClock> clock_ = std::make_shared<engine::TestClock>();
  std::shared_ptr<platform::PreferenceStore> store_;
  std::vector<std::string> removedRemote_;
  LogCapture log_;
};

}  // namespace doodle::store::testing
