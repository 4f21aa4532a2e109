/*
 * Gives the paint scene tests a headless engine, an in-memory store and a pointer that works in
 * canvas pixels. SetUp installs the process-wide pieces (log sink, repository, platform,
 * callbacks) and TearDown takes back those that would outlive the test. A test calls Open() first,
 * which loads the scene and fills manager_; the helpers that reach the canvas go through that
 * pointer. Input helpers queue an event and step a frame, so results can be checked as soon as
 * they return.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneTest.h"
#include "paint/scene/PaintCanvasView.h"
#include "paint/scene/PaintPlatform.h"
#include "paint/scene/PaintSceneManager.h"
#include "platform/MemoryPreferenceStore.h"
#include "shell/ShareAllScenes.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::paint::testing {

using Pixel = std::pair<int, int>;

// Lists pixels with any alpha, row by row with x rising within a row. Tests compare this order
// exactly, so changing the loops would break them.
inline std::vector<Pixel> Painted(const engine::Picture& picture) {
  std::vector<Pixel> pixels;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.At(x, y).a != 0) pixels.emplace_back(x, y);
  return pixels;
}

// The "Paint" scene loaded headless over an in-memory store, with a temporary pictures folder.
class PaintSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests running side by side out of each other's folder.
    // One test also relies on the path ending with its own name.
    folder_ = std::filesystem::temp_directory_path() /
              ("doodle-paintscene-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    store_ = std::make_shared<platform::MemoryPreferenceStore>();
    store::Repository::Install({store_, clock_, folder_, nullptr});
    // UserInfo is shared by the whole process, so the language is set again for each test; one of
    // them switches it to Japanese.
    store::UserInfo::Instance().language = core::LANGUAGE::ENGLISH;
    PaintPlatform platform = PaintPlatform::Headless();
    platform.pictureFolders = {folder_};
    PaintPlatform::Install(scene_.engine(), std::move(platform));
    shell::ShareAllScenes::Paint::whenCharaCreated = [this](core::CharactorPtr c) { created_.push_back(std::move(c)); };
    RegisterPaintScene(scene_.engine().scenes());
    scene_.Register("Title", [](engine::SceneContext&) {});
    scene_.Register("Loading", [](engine::SceneContext&) {});
  }
  void TearDown() override {
    // The callbacks capture this fixture or locals of a test, so they must not stay set once the
    // test is over.
    shell::ShareAllScenes::Paint::whenCharaCreated = nullptr;
    shell::ShareAllScenes::Paint::whenBack = nullptr;
    store::Repository::Uninstall();
    engine::Log::SetSink(nullptr);
    std::filesystem::remove_all(folder_);
  }

  PaintSceneManager& Open() {
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(scene_.Load("Paint").ok());
    manager_ = scene_.engine().FindComponent<PaintSceneManager>();
    return *manager_;
  }
  PaintSceneManager& m() { return *manager_; }
  // Refers to the canvas's current picture; a test that compares before and after takes a copy.
  const engine::Picture& Drawing() { return manager_->mainCanvas().GetNowAppliedTexture2D(); }

  engine::Vec2 At(int x, int y) { return manager_->canvasView().ToScreen(x, y); }

  // One pointer through canvas pixels: down, a move a frame, up.
  void Drag(std::initializer_list<Pixel> pixels, int pointer = engine::Input::kMouse) {
    auto it = pixels.begin();
    engine::Vec2 p = At(it->first, it->second);
    scene_.input().PushPointerDown(pointer, p.x, p.y);
    scene_.Step();
    for (++it; it != pixels.end(); ++it) {
      p = At(it->first, it->second);
      scene_.input().PushPointerMove(pointer, p.x, p.y);
      scene_.Step();
    }
    scene_.input().PushPointerUp(pointer, p.x, p.y);
    scene_.Step();
  }
  void TapPixel(int x, int y) { Drag({{x, y}}); }

  bool Interactable(std::string_view button) {
    auto* b = scene_.Get<engine::ui::Button>(button);
    EXPECT_NE(b, nullptr) << button;
    return b && b->interactable;
  }
  // A name that is not found counts as inactive and does not fail the test, unlike Interactable,
  // which reports a missing button.
  bool Active(std::string_view name) {
    engine::Node* node = scene_.Find(name);
    return node && node->activeInHierarchy();
  }
  size_t StoredCount() {
    auto stored = store::Repository::GetCharactors();
    EXPECT_TRUE(stored.ok());
    return stored.ok() ? stored->size() : 0;
  }

  std::filesystem::path folder_;
  std::shared_ptr<engine::TestClock> clock_ = std::make_shared<engine::TestClock>();
  std::shared_ptr<platform::PreferenceStore> store_;
  engine::SceneTest scene_;
  // Not owned; null until Open() has run.
  PaintSceneManager* manager_ = nullptr;
  std::vector<core::CharactorPtr> created_;
};

}  // namespace doodle::paint::testing
