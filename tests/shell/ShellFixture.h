/*
 * Gives the shell tests a fixture that runs the shell's scenes on a test engine, with preferences
 * kept in memory and a clock the test moves by hand. SetUp installs the repository, language
 * settings, advertisements and scenes before a test body runs, and TearDown takes the process-wide
 * parts down again so that nothing leaks into the next test. The small helpers read labels,
 * visibility and the active scene by name, and tell the profile in memory from the profile as
 * saved. Log lines are collected beside them for tests that check a message.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Translation.h"
#include "engine/Log.h"
#include "engine/SceneTest.h"
#include "engine/ui/Text.h"
#include "platform/MemoryPreferenceStore.h"
#include "shell/AdBaseController.h"
#include "shell/HouseAdService.h"
#include "shell/PleaseReviewManager.h"
#include "shell/ProcessState.h"
#include "shell/SceneChanger.h"
#include "shell/ShareAllScenes.h"
#include "shell/ShellScenes.h"
#include "store/ProfileLanguageSettings.h"
#include "store/Repository.h"
#include "store/UserInfo.h"

namespace doodle::shell::testing {

// Log lines for assertions, from any thread.
class LogLines {
 public:
  // The sink captures this, so the destructor has to remove it before the mutex and the lines are
  // destroyed. The lock is needed because lines can arrive from other threads while a test is
  // searching.
  LogLines() {
    engine::Log::SetSink([this](engine::LogLevel, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~LogLines() { engine::Log::SetSink(nullptr); }
  bool Contains(std::string_view part) {
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // Counts lines, not occurrences: a line that holds the text twice adds 1.
  int Count(std::string_view part) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) n += line.find(part) != std::string::npos;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Real shell scenes over an in-memory store, the test clock and the house advertisements.
class ShellTest : public ::testing::Test {
 protected:
  // The language is passed as a function and not as a value, so a switch made in the middle of a
  // test is seen the next time it is asked for.
  ShellTest()
      : test_(engine::Services{nullptr, nullptr,
                               [] { return core::translation::SelectLang() == core::LANGUAGE::JAPANESE; }}) {}

  void SetUp() override {
    store_ = std::make_shared<platform::MemoryPreferenceStore>();
    // The clock is a member of test_, so this pointer has an empty deleter and must not be used
    // after the fixture is gone.
    std::shared_ptr<const engine::Clock> clock(&test_.clock, [](const engine::Clock*) {});
    store::Repository::Install({store_, clock, "", nullptr});
    core::translation::SetSettings(std::make_shared<store::ProfileLanguageSettings>());
    core::translation::SetSelectLang(core::LANGUAGE::Invalid);
    // Static state outlives a single test, so it is dropped here and again in TearDown to let each
    // test begin like a new process.
    ForgetProcessState();
    AdBaseController::Install(std::make_shared<HouseAdService>(test_.engine()), {});
    ShellScenes::Register(test_.engine());
    // Labels are read in English unless a test switches.
    Profile().language = core::LANGUAGE::ENGLISH;
    // Without this save, the choice of English would be lost as soon as a test calls Saved().
    ASSERT_TRUE(store::UserInfo::Save());
  }
  void TearDown() override {
    ForgetProcessState();
    core::translation::SetSettings(nullptr);
    core::translation::SetSelectLang(core::LANGUAGE::Invalid);
    store::Repository::Uninstall();
  }

  store::UserInfo& Profile() { return store::UserInfo::Instance(); }
  // The profile as saved: what a restart would read.
  store::UserInfo Saved() {
    // Changes that were not saved are gone after this, for the test as well: the profile in memory
    // is dropped and loaded again. Call Profile() afresh afterwards instead of keeping an older
    // reference.
    store::UserInfo::Forget();
    store::UserInfo copy = store::UserInfo::Instance();
    return copy;
  }

  std::string Active() { return test_.engine().scenes().ActiveSceneName(); }
  // Waiting for the overlay to go matters when a scene is reloaded into itself: the old Title
  // already has the right name, and Loading alone tells that the change is still running. Returns
  // without a step if the scene is already there.
  bool StepUntilScene(std::string_view name, int frames = 60) {
    for (int i = 0; i < frames; ++i) {
      if (Active() == name && !test_.engine().scenes().IsLoaded("Loading")) return true;
      test_.Step();
    }
    return Active() == name;
  }
  // Looks for a text first and then for a button. A missing node gives a marker with its name, so
  // a failed comparison says which node was not found.
  std::string Label(std::string_view node) {
    auto* text = test_.Get<engine::ui::Text>(node);
    if (text) return std::string(text->DisplayText());
    auto* button = test_.Get<engine::ui::Button>(node);
    return button ? std::string(button->DisplayLabel()) : "<missing " + std::string(node) + ">";
  }
  // A node that does not exist counts as not shown, just like an inactive one.
  bool Shown(std::string_view node) {
    engine::Node* found = test_.Find(node);
    return found && found->activeInHierarchy();
  }
  SceneChanger& Changer() { return SceneChanger::Of(test_.engine()); }

  engine::SceneTest test_;
  std::shared_ptr<platform::MemoryPreferenceStore> store_;
  // Declared last, so it is built after test_ and destroyed before it. Lines written while the
  // engine is built or destroyed are not collected.
  LogLines log_;
};

}  // namespace doodle::shell::testing
