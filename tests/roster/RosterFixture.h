/*
 * Gives each roster test a fresh world: an in-memory repository on a test clock, the roster
 * scenes, and empty scenes for the places they lead to. The repository, the user info and the
 * process state are shared by the whole process, so they are reset before and after each test. A
 * derived fixture that overrides SetUp or TearDown has to call these as well.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/SceneTest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/Ticks.h"
#include "roster/RosterScenes.h"
#include "shell/CharaChooseInterface.h"
#include "shell/CharaDetailInterface.h"
#include "shell/ProcessState.h"
#include "shell/RateWindow.h"
#include "store/Repository.h"
#include "store/StoreFixture.h"
#include "store/UserInfo.h"

namespace doodle::roster::testing {

inline core::CharactorPtr Chara(std::string id, std::string name = "") {
  return store::testing::MakeCharactor(id, name.empty() ? id : name);
}

// The roster scenes over an in-memory store, with the scenes they lead to as empty stand-ins.
class RosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<platform::MemoryPreferenceStore>();
    // The last member takes the place of the online removal and only records the id.
    store::Repository::Install({store_, clock_, std::filesystem::temp_directory_path(),
                                [this](const core::CharactorPtr& c) { removedRemote_.push_back(c->id); }});
    store::UserInfo::Forget();
    shell::ForgetProcessState();
    for (const char* name : {"Title", "Loading", "Paint", "Bench"}) scene.Register(name, [](engine::SceneContext&) {});
    RegisterRosterScenes(scene.engine().scenes());
  }
  void TearDown() override {
    shell::ForgetProcessState();
    store::UserInfo::Forget();
    store::Repository::Uninstall();
  }

  // A missing node yields a text naming it, so a comparison fails readably instead of crashing.
  std::string TextOf(std::string_view node) {
    auto* text = scene.Get<engine::ui::Text>(node);
    return text ? std::string(text->DisplayText()) : "<no text " + std::string(node) + ">";
  }
  // False for a missing node too, so a mistyped name also passes an EXPECT_FALSE.
  bool Active(std::string_view node) {
    engine::Node* n = scene.Find(node);
    return n && n->activeInHierarchy();
  }
  bool Interactable(std::string_view node) {
    auto* button = scene.Get<engine::ui::Button>(node);
    return button && button->interactable;
  }

  engine::SceneTest scene;
  std::shared_ptr<platform::MemoryPreferenceStore> store_;
  std::shared_ptr<engine::TestClock> clock_ = std::make_shared<engine::TestClock>();
  std::vector<std::string> removedRemote_;
  store::testing::LogCapture log_;
};

}  // namespace doodle::roster::testing
