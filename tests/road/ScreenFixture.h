#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "engine/MainThreadQueue.h"
#include "engine/SceneTest.h"
#include "road/TempFolder.h"
#include "shell/ComingSoonScene.h"
#include "shell/CountingInterstitial.h"
#include "shell/InterstitialAd.h"
#include "shell/LoadingScene.h"
#include "shell/ProcessState.h"
#include "shell/ShareAllScenes.h"
#include "store/LocalStore.h"
#include "store/OnlineStore.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::road {

using shell::testing::CountingInterstitial;

// A headless game: the real local store in a fresh temp folder on the test clock, optionally the
// embedded online store, and the scene flow's parameters reset.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("doodle-road-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    shell::ForgetProcessState();
    StartStore();
  }
  void TearDown() override {
    store::OnlineStore::Stop();
    store::LocalStore::Stop();
    shell::ForgetProcessState();
    RemoveTempFolder(folder_);
  }

  void StartStore() {
    auto started = store::LocalStore::Start(folder_, Clock());
    ASSERT_TRUE(started) << started.message();
  }
  // The embedded online store in the temp folder (seeded with generated characters).
  void StartOnline() {
    auto started = store::OnlineStore::Start(folder_, Clock(), online_, std::string("sqlite"));
    ASSERT_TRUE(started) << started.message();
  }
  // Quitting and starting again: the stores close and the profile is read afresh.
  void Restart() {
    store::OnlineStore::Stop();
    store::LocalStore::Stop();
    StartStore();
  }

  // The overlay, and a plain panel for every screen this test does not build.
  void RegisterOtherScreens() {
    auto& scenes = scene_.engine().scenes();
    shell::LoadingScene::Register(scenes);
    if (!scenes.IsRegistered("Title")) shell::ComingSoonScene::Register(scenes, "Title");
    shell::ComingSoonScene::RegisterMissing(scenes);
  }

  std::shared_ptr<const engine::Clock> Clock() {
    return std::shared_ptr<const engine::Clock>(&scene_.clock, [](const engine::Clock*) {});
  }
  store::UserInfo& Profile() { return store::UserInfo::Instance(); }

  // Frames with the online completions drained as the game does each frame.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      online_->Drain();
      scene_.Step();
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Steps until the named scene is the active one (a scene change takes a few frames; one that
  // waits for the online store takes as long as its threads do).
  bool WaitForScene(std::string_view name, double seconds = 3) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (scene_.engine().scenes().ActiveSceneName() == name && scene_.engine().scenes().PendingLoadCount() == 0 &&
          !scene_.engine().scenes().IsLoaded("Loading"))
        return true;
      Frames(1);
      PauseForThreads(i);
    }
    return scene_.engine().scenes().ActiveSceneName() == name;
  }
  // Steps until the condition holds, for answers that come from the online store's threads.
  template <class Condition>
  bool WaitUntil(Condition condition, double seconds = 10) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (condition()) return true;
      Frames(1);
      PauseForThreads(i);
    }
    return condition();
  }
  // After the first few frames of a wait, each frame also gives the store's threads real time, so
  // the test clock does not run out while a busy machine is still answering.
  static void PauseForThreads(int frame) {
    if (frame >= 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string Active() { return scene_.engine().scenes().ActiveSceneName(); }
  Status Press(std::string_view name) {
    online_->Drain();
    return scene_.Press(name);
  }

  std::filesystem::path folder_;
  engine::SceneTest scene_;
  std::shared_ptr<engine::MainThreadQueue> online_ = std::make_shared<engine::MainThreadQueue>();
};

}  // namespace doodle::road
