#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "battle/BattleManager.h"
#include "core/Const.h"
#include "core/Translation.h"
#include "engine/MainThreadQueue.h"
#include "engine/Random.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"
#include "game/AllScenes.h"
#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintPlatform.h"
#include "paint/scene/PaintSceneManager.h"
#include "platform/Guid.h"
#include "road/TempFolder.h"
#include "roster/ChooseManager.h"
#include "shell/CharactorSelectBox.h"
#include "shell/PleaseReviewManager.h"
#include "shell/ProcessState.h"
#include "shell/RateWindow.h"
#include "shell/SceneNames.h"
#include "shell/ShareAllScenes.h"
#include "shell/ShellScenes.h"
#include "store/LocalStore.h"
#include "store/OnlineStore.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::road {

// The whole game headless, as the window starts it: the real local store and the embedded online
// store in a fresh temp folder, every scene registered the game's way, the shell's services, the
// title first. The engine can be torn down and started again on the same folder, as after quitting.
class RoadTest : public ::testing::Test {
 protected:
  static constexpr int32_t kSeed = 20240607;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ =
        std::filesystem::temp_directory_path() / ("doodle-roadtest-" + std::to_string(::getpid()) + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    core::Const::GetSampleCharas();  // built before any seed is set
    engine::Random::Global().InitState(kSeed);
    shell::ForgetProcessState();
    StartStores();
  }
  void TearDown() override {
    StopGame();
    StopStores();
    shell::ForgetProcessState();
    RemoveTempFolder(folder_);
  }

  // The stores only, for preparing saved data before the game starts.
  void StartStores() {
    if (storesUp_) return;
    if (!game_) game_ = NewEngine();
    auto local = store::LocalStore::Start(folder_, Clock());
    ASSERT_TRUE(local) << local.message();
    auto online = store::OnlineStore::Start(folder_, Clock(), online_, std::string("sqlite"));
    ASSERT_TRUE(online) << online.message();
    storesUp_ = true;
  }
  // What the window does after the stores: register everything and open the title.
  void StartGame() {
    StartStores();
    game::RegisterAllScenes(game_->engine(), folder_);
    ASSERT_TRUE(game_->Load(shell::scene::Title));
  }
  // Quitting: the engine is told, the stores close, and every process-wide state is gone.
  void StopGame() {
    if (!game_) return;
    game_->engine().NotifyApplicationQuit();
    shell::ShellScenes::StopServices(game_->engine());  // as the game does on quitting
    StopStores();
    lastTicks_ = game_->clock.NowTicks();
    game_.reset();
    shell::ForgetProcessState();
  }
  // A new process on the same data folder, `away` seconds later.
  void RestartGame(double away) {
    StopGame();
    lastTicks_ += static_cast<int64_t>(away * engine::kTicksPerSecond);
    StartGame();
  }

  void Frames(int count, float dt = engine::SceneTest::kFrame) {
    for (int i = 0; i < count; ++i) {
      online_->Drain();
      game_->Step(dt);
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
  // Steps until the condition holds; answers of the online store come from its threads.
  template <class Condition>
  bool StepUntil(Condition condition, double seconds = 10, bool pauseForThreads = true) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (condition()) return true;
      Frames(1);
      // After the first few frames each one also gives the store's threads real time, so the
      // test clock does not run out while a busy machine is still answering.
      if (pauseForThreads && i >= 10) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return condition();
  }
  // The named scene active, with no load and no overlay left.
  bool AtScene(std::string_view name) {
    auto& scenes = game_->engine().scenes();
    return scenes.ActiveSceneName() == name && scenes.PendingLoadCount() == 0 && !scenes.IsLoaded("Loading");
  }
  bool WaitForScene(std::string_view name, double seconds = 5) {
    return StepUntil([&] { return AtScene(name); }, seconds);
  }
  std::string Active() { return game_->engine().scenes().ActiveSceneName(); }
  engine::SceneTest& Game() { return *game_; }

  // A real press; a house advertisement over the screen is closed first, as a player would.
  ::testing::AssertionResult Press(std::string_view name) {
    CloseAdvertisement();
    online_->Drain();
    Status pressed = game_->Press(name);
    if (pressed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pressed.message() << " (in " << Active() << ")";
  }
  // Presses once the button is there and takes the pointer (it may appear a little later).
  ::testing::AssertionResult PressWhenReady(std::string_view name, double seconds = 10) {
    ::testing::AssertionResult pressed = ::testing::AssertionFailure() << "no interactable " << name;
    StepUntil(
        [&] {
          auto* button = game_->Get<engine::ui::Button>(name);
          if (!button || !button->interactable || !button->node().activeInHierarchy()) return false;
          pressed = Press(name);
          return static_cast<bool>(pressed);
        },
        seconds);
    return pressed;
  }
  // Waits for an interstitial's close button and presses it; nothing when no advertisement shows.
  void CloseAdvertisement() {
    if (!game_->engine().scenes().IsLoaded(shell::scene::HouseAd)) return;
    for (int i = 0; i < 10 * 60; ++i) {
      engine::Node* close = game_->Find("HouseAdClose");
      if (close && close->activeInHierarchy() && game_->Press("HouseAdClose").ok()) break;
      Frames(1);
    }
    Frames(2);
  }
  // The review prompt on the title takes the pointer until it is answered.
  void AnswerReviewPrompt() {
    if (Shown("PleaseReview")) {
      ASSERT_TRUE(Press("ReviewNeverButton"));
    }
  }
  bool Shown(std::string_view name) {
    engine::Node* node = game_->Find(name);
    return node && node->activeInHierarchy();
  }
  std::string TextOf(std::string_view name) {
    auto* text = game_->Get<engine::ui::Text>(name);
    return text ? std::string(text->DisplayText()) : "<no text " + std::string(name) + ">";
  }
  core::CharactorPtr InSlot(std::string_view box) {
    auto* slot = game().Get<shell::CharactorSelectBox>(box);
    return slot ? slot->GetCharactor() : nullptr;
  }

  // One pointer through canvas pixels of the paint scene: down, a move a frame, up.
  void DrawStroke(std::vector<std::pair<int, int>> pixels) {
    auto& view = game().engine().FindComponent<paint::PaintSceneManager>()->canvasView();
    engine::Vec2 p = view.ToScreen(pixels.front().first, pixels.front().second);
    game().input().PushPointerDown(engine::Input::kMouse, p.x, p.y);
    Frames(1);
    for (size_t i = 1; i < pixels.size(); ++i) {
      p = view.ToScreen(pixels[i].first, pixels[i].second);
      game().input().PushPointerMove(engine::Input::kMouse, p.x, p.y);
      Frames(1);
    }
    game().input().PushPointerUp(engine::Input::kMouse, p.x, p.y);
    Frames(1);
  }

  // Picks `c` on the roster screen with its own select button.
  void SelectOnRoster(const core::CharactorPtr& c) {
    ASSERT_TRUE(WaitForScene(shell::scene::CharaChoose));
    std::string button;
    ASSERT_TRUE(StepUntil([&] {
      auto* roster = game_->engine().FindComponent<roster::ChooseManager>();
      if (!roster) return false;
      for (auto* item : roster->Items()) {
        if (item->charactor() && item->charactor()->id == c->id) button = item->node().name() + "/Select";
      }
      return !button.empty();
    })) << c->name
        << " is not on the roster's first page";
    ASSERT_TRUE(Press(button));
  }

  // A stored character (a sample picture under a new id) with a stored rating.
  core::CharactorPtr StoredCharactor(int kind, int32_t rate) {
    auto c = std::make_shared<core::Charactor>(*core::Const::GetSampleChara(kind));
    c->id = platform::NewGuid();
    EXPECT_TRUE(store::Repository::MergeCharactor(c));
    EXPECT_TRUE(store::Repository::MergeRate(store::Rate(c->id, rate, game_->clock)));
    return c;
  }
  store::UserInfo& Profile() { return store::UserInfo::Instance(); }
  // The profile as a restart would read it.
  store::UserInfo SavedProfile() {
    store::UserInfo::Forget();
    return store::UserInfo::Instance();
  }
  battle::BattleManager* Battle() { return game_->engine().FindComponent<battle::BattleManager>(); }
  // Steps the battle scene until its fight is decided, then a few frames for the end to settle.
  void FightToTheEnd() {
    ASSERT_TRUE(WaitForScene(shell::scene::Battle));
    ASSERT_TRUE(Battle() && Battle()->Rules()) << (Battle() ? Battle()->SetupError() : "no battle controller");
    int frames = 0;
    // A battle is a few minutes of clips at most.
    while (!Battle()->Rules()->IsFinished() && frames++ < 60 * 60 * 15) Frames(1);
    ASSERT_TRUE(Battle()->Rules()->IsFinished()) << "the fight never ended";
    Frames(3);
  }

  engine::SceneTest& game() { return *game_; }
  std::shared_ptr<const engine::Clock> Clock() {
    return std::shared_ptr<const engine::Clock>(&game_->clock, [](const engine::Clock*) {});
  }

  std::filesystem::path folder_;
  std::shared_ptr<engine::MainThreadQueue> online_ = std::make_shared<engine::MainThreadQueue>();

 private:
  std::unique_ptr<engine::SceneTest> NewEngine() {
    // The game's display language decides the texts, as in the window.
    auto test = std::make_unique<engine::SceneTest>(
        engine::Services{nullptr, nullptr, [] { return core::translation::SelectLang() == core::LANGUAGE::JAPANESE; }});
    if (lastTicks_) test->clock.Set(lastTicks_);
    return test;
  }
  void StopStores() {
    if (!storesUp_) return;
    store::OnlineStore::Stop();
    store::LocalStore::Stop();
    online_->Drain();
    storesUp_ = false;
  }

  std::unique_ptr<engine::SceneTest> game_;
  bool storesUp_ = false;
  int64_t lastTicks_ = 0;
};

}  // namespace doodle::road
